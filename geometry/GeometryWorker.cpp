// The background geometry worker: one thread, a queue of instances with a request waiting, newest request wins.
#include "geometry/GeometryWorker.h"

#include "platform/LibraryThread.h"
#include "platform/Thread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace fx {
namespace {

using Clock = std::chrono::steady_clock;

// A newer request stops the build in flight, unless the instance has shown no new tables for this long: a
// parameter animated faster than its geometry can be built then still moves the drawn outlines several
// times a second instead of freezing them until it rests.
constexpr std::chrono::milliseconds kKeepBuildingAfter{100};

} // namespace

// One instance's requests and results. Everything but `work` and `stop` is guarded by the worker's lock.
struct GeometryWorker::Slot {
    GeometryRequest request; // the newest request handed over
    SliceSetHandle set;
    uint64_t pendingSerial = 0;
    bool pending = false; // a request waits to be built
    bool queued = false;  // the slot is in the worker's queue
    bool building = false;
    bool abandoned = false; // its instance is gone
    CellGridOptions grid;
    std::shared_ptr<const OutlineGeometry> published; // the newest finished tables
    uint64_t publishedSerial = 0;                     // the request they answer
    Clock::time_point publishedAt = Clock::now();
    // A failed build waits to be tried again: its request, set and serial are kept as pending ones, and it is
    // queued at retryAt unless a newer request comes first. retryDelay grows with each failure in a row.
    bool retry = false;
    Clock::time_point retryAt;
    std::chrono::milliseconds retryDelay{0};
    std::atomic<bool> stop{false}; // raised: the build in flight is no longer wanted
    // The tables being brought up to date: touched only by whoever builds (the worker, or the render thread
    // while no worker runs).
    OutlineGeometry work;
};

struct GeometryWorker::State : std::enable_shared_from_this<GeometryWorker::State> {
    explicit State(Options o) : options(std::move(o)) {
        if (!options.keepCodeMapped) {
            options.keepCodeMapped = [] { platform::keepLibraryMappedForThreads(); };
        }
    }
    // The last holder may be a thread let go by an unload, ending: it cannot join itself.
    ~State() {
        if (thread.joinable()) {
            thread.detach();
        }
    }

    // Starts the thread when none runs; false when it cannot be started. Called with the lock held.
    bool ensureThread();
    void threadMain();
    // Queues the failed builds whose time to be tried again has come; gives the earliest time still ahead
    // (time_point::max() when there is none). Called with the lock held.
    Clock::time_point queueDueRetries(Clock::time_point now);
    // Builds the slot's pending request; called with the lock held, which it releases while it builds.
    void build(std::unique_lock<std::mutex>& guard, const std::shared_ptr<Slot>& slot);
    bool shutdown(std::chrono::milliseconds bound, bool bounded);

    Options options;
    std::mutex lock;
    std::condition_variable wake; // the worker: a slot queued, or stop
    std::condition_variable done; // render threads: a build ended, or the worker did
    std::deque<std::shared_ptr<Slot>> queue;
    std::vector<std::shared_ptr<Slot>> retries; // slots whose failed build waits to be tried again
    std::shared_ptr<Slot> current;              // the slot being built
    std::thread thread;
    bool running = false; // the thread is inside its loop
    bool stopRequested = false;
    bool cannotStart = false; // a thread could not be made: builds run on the caller from then on
    bool codeKept = false;
};

bool GeometryWorker::State::ensureThread() {
    if (running) {
        // A thread an unload let go inside a build is still in its loop: it simply carries on.
        stopRequested = false;
        return true;
    }
    if (cannotStart) {
        return false;
    }
    if (thread.joinable()) {
        thread.join(); // a thread that left its loop after a shutdown: it has ended or is about to
    }
    stopRequested = false;
    try {
        // The thread holds the state until it leaves its loop, and lets go of it there: on Windows the thread
        // ends inside runLibraryThread, where nothing it captured is destroyed any more.
        thread = std::thread([self = shared_from_this()]() mutable {
            platform::runLibraryThread(
                [](void* context) {
                    auto& state = *static_cast<std::shared_ptr<State>*>(context);
                    state->threadMain();
                    state.reset();
                },
                &self);
        });
        running = true;
    } catch (const std::system_error&) {
        cannotStart = true;
    }
    return running;
}

void GeometryWorker::State::threadMain() {
    platform::nameCurrentThread("glowbound geom");
    platform::lowerCurrentThreadPriority();
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        const Clock::time_point nextRetry = queueDueRetries(Clock::now());
        if (stopRequested) {
            break;
        }
        if (queue.empty()) {
            if (nextRetry == Clock::time_point::max()) {
                wake.wait(guard);
            } else {
                wake.wait_until(guard, nextRetry);
            }
            continue;
        }
        std::shared_ptr<Slot> slot = std::move(queue.front());
        queue.pop_front();
        slot->queued = false;
        build(guard, slot);
    }
    running = false;
    done.notify_all();
}

Clock::time_point GeometryWorker::State::queueDueRetries(Clock::time_point now) {
    Clock::time_point next = Clock::time_point::max();
    for (auto it = retries.begin(); it != retries.end();) {
        Slot& slot = **it;
        if (slot.abandoned || !slot.retry) { // gone, or a newer request took its place
            it = retries.erase(it);
            continue;
        }
        if (slot.retryAt > now) {
            next = std::min(next, slot.retryAt);
            ++it;
            continue;
        }
        slot.retry = false;
        slot.pending = true;
        if (!slot.queued) {
            slot.queued = true;
            queue.push_back(*it);
        }
        it = retries.erase(it);
    }
    return next;
}

void GeometryWorker::State::build(std::unique_lock<std::mutex>& guard, const std::shared_ptr<Slot>& slot) {
    if (slot->abandoned || !slot->pending) {
        return;
    }
    const GeometryRequest request = slot->request;
    SliceSetHandle set = std::move(slot->set);
    const uint64_t serial = slot->pendingSerial;
    const CellGridOptions grid = slot->grid;
    slot->pending = false;
    slot->building = true;
    slot->stop.store(false, std::memory_order_relaxed);
    current = slot;
    guard.unlock();

    bool stopped = false;
    bool failed = false;
    std::shared_ptr<const OutlineGeometry> made;
    try {
        if (options.beforeBuild) {
            options.beforeBuild(request);
        }
        slot->work.setCellGridOptions(grid);
        const unsigned ran = slot->work.refreshTables(request, set.get(), BuildStop(&slot->stop));
        stopped = (ran & kBuildStopped) != 0;
        if (!stopped) {
            made = slot->work.snapshot();
        }
    } catch (...) {
        // Out of memory, most likely: the tables stay as they were (a refresh takes nothing over until it is
        // done), and the request counts as answered by them, so that nobody waits for it. It is tried again
        // after a pause that doubles with each failure in a row, so a build that always fails does not keep
        // the worker busy.
        made = nullptr;
        stopped = false;
        failed = true;
    }

    guard.lock();
    current.reset();
    slot->building = false;
    if (stopped && !slot->pending && !slot->abandoned) {
        // Stopped by an unload, not by a newer request: the request waits for the next worker.
        slot->request = request;
        slot->set = std::move(set);
        slot->pendingSerial = serial;
        slot->pending = true;
    }
    if (failed && !slot->pending && !slot->abandoned) {
        slot->request = request;
        slot->set = std::move(set);
        slot->pendingSerial = serial;
        slot->retryDelay =
            slot->retryDelay.count() == 0
                ? options.retryFirst
                : std::min(slot->retryDelay * 2, std::max(options.retryMax, options.retryFirst));
        slot->retryAt = Clock::now() + slot->retryDelay;
        slot->retry = true;
        retries.push_back(slot);
    }
    if (!stopped) {
        if (made) {
            slot->published = std::move(made);
            slot->publishedAt = Clock::now();
            slot->retryDelay = std::chrono::milliseconds(0);
        }
        slot->publishedSerial = serial;
    }
    done.notify_all();
    if (options.afterBuild && !stopped) {
        guard.unlock();
        options.afterBuild(request, !failed);
        guard.lock();
    }
}

bool GeometryWorker::State::shutdown(std::chrono::milliseconds bound, bool bounded) {
    std::unique_lock<std::mutex> guard(lock);
    stopRequested = true;
    if (current) {
        current->stop.store(true, std::memory_order_relaxed);
    }
    wake.notify_all();
    if (bounded) {
        done.wait_for(guard, bound, [&] { return !running; });
    } else {
        done.wait(guard, [&] { return !running; });
    }
    const bool ended = !running;
    std::thread handle = std::move(thread);
    const bool keepCode = !ended && !codeKept;
    codeKept = codeKept || keepCode;
    guard.unlock();
    if (keepCode) {
        options.keepCodeMapped();
    }
    if (handle.joinable()) {
        if (ended) {
            handle.join(); // it has left its loop: quick
        } else {
            handle.detach(); // it ends after its build, with the state kept alive for it
        }
    }
    return ended;
}

namespace {

std::atomic<GeometryWorker*> processWorker{nullptr};

// The library's unload and the process exit: no worker may outlive the code it runs. The teardown hook has
// normally stopped it already; this catches a host that unloads without the teardown call, and the process
// exit. On Windows static destructors run under the loader lock, where joining a thread deadlocks: there the
// teardown hook alone stops the worker, and a running worker holds a reference to the DLL instead.
struct UnloadGuard {
    ~UnloadGuard() {
#ifndef _WIN32
        GeometryWorker* worker = processWorker.load(std::memory_order_acquire);
        if (worker && worker->shutdownWithinBound()) {
            processWorker.store(nullptr, std::memory_order_release);
            delete worker;
        }
#endif
    }
};
UnloadGuard unloadGuard;

} // namespace

GeometryWorker& GeometryWorker::instance() {
    GeometryWorker* worker = processWorker.load(std::memory_order_acquire);
    if (worker) {
        return *worker;
    }
    // Creating a worker starts no thread, so a thread that loses the race just drops its own.
    auto* created = new GeometryWorker(Options{});
    if (processWorker.compare_exchange_strong(worker, created, std::memory_order_acq_rel)) {
        return *created;
    }
    delete created;
    return *worker;
}

bool GeometryWorker::installInstance(Options options) {
    GeometryWorker* none = nullptr;
    auto* created = new GeometryWorker(std::move(options));
    if (processWorker.compare_exchange_strong(none, created, std::memory_order_acq_rel)) {
        return true;
    }
    delete created;
    return false;
}

GeometryWorker::GeometryWorker(Options options) : state_(std::make_shared<State>(std::move(options))) {}

GeometryWorker::~GeometryWorker() {
    state_->shutdown(std::chrono::milliseconds(0), false);
}

bool GeometryWorker::shutdownWithinBound() {
    return state_->shutdown(state_->options.stopTimeout, true);
}

GeometryBuild::GeometryBuild(GeometryWorker& worker)
    : worker_(worker.state_), slot_(std::make_shared<GeometryWorker::Slot>()) {}

GeometryBuild::~GeometryBuild() {
    std::lock_guard<std::mutex> guard(worker_->lock);
    slot_->abandoned = true;
    slot_->pending = false;
    slot_->retry = false;
    slot_->set.reset();
    slot_->stop.store(true, std::memory_order_relaxed);
}

void GeometryBuild::setCellGridOptions(const CellGridOptions& options) {
    std::lock_guard<std::mutex> guard(worker_->lock);
    slot_->grid = options;
}

std::shared_ptr<const OutlineGeometry> GeometryBuild::update(const GeometryRequest& request,
                                                             const SliceSetHandle& set, GeometryWait wait) {
    GeometryWorker::State& s = *worker_;
    GeometryWorker::Slot& slot = *slot_;
    const bool changed = lastSerial_ == 0 || request != lastRequest_ || set.get() != lastSet_.get();
    std::unique_lock<std::mutex> guard(s.lock);
    if (changed) {
        lastRequest_ = request;
        lastSet_ = set;
        slot.request = request;
        slot.set = set;
        slot.pending = true;
        slot.retry = false; // a failed build waiting to be tried again is not wanted any more
        slot.pendingSerial = ++lastSerial_;
        if (slot.building && Clock::now() - slot.publishedAt < kKeepBuildingAfter) {
            slot.stop.store(true, std::memory_order_relaxed);
        }
    }
    if (slot.pending && !slot.queued && s.ensureThread()) {
        slot.queued = true;
        s.queue.push_back(slot_);
        s.wake.notify_all();
    }
    // Waits only for a request just handed over, or for any that is not built yet when told to wait for it.
    auto answered = [&] { return slot.publishedSerial >= lastSerial_ || !s.running; };
    if ((changed || wait == kWaitUntilBuilt) && !answered() && wait.count() > 0) {
        if (wait == kWaitUntilBuilt) {
            s.done.wait(guard, answered);
        } else {
            s.done.wait_for(guard, wait, answered);
        }
    }
    // Without a worker (none could be started, or it is shutting down) the render thread builds itself,
    // unless a worker let go by an unload is still building here; a failed build too, once its pause is over.
    if (!s.running && !slot.building && slot.retry && Clock::now() >= slot.retryAt) {
        slot.retry = false;
        slot.pending = true;
    }
    if (!s.running && !slot.building && slot.pending) {
        s.build(guard, slot_);
    }
    return slot.published;
}

} // namespace fx
