// The background geometry worker: one thread, a queue of instances with a request waiting, newest request wins.
#include "geometry/GeometryWorker.h"

#include "platform/BackgroundWorker.h"
#include "platform/LibraryInstance.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

namespace fx {
namespace {

using Clock = platform::BackgroundWorker::Clock;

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

struct GeometryWorker::State {
    explicit State(Options o)
        : options(std::move(o)),
          worker(workerOptions(options),
                 platform::BackgroundWorker::Work{
                     [this] { return !queue.empty(); },
                     [this](platform::BackgroundWorker::Lock& guard) { return buildNextUnlocked(guard); },
                     [this] {
                         if (current) {
                             current->stop.store(true, std::memory_order_relaxed);
                         }
                     }}) {}

    static platform::BackgroundWorker::Options workerOptions(const Options& options);

    // Worker thread: queues the retries that are due and builds the first slot queued; gives when to look
    // again (at once after a build, else the next retry's time, time_point::max() for none).
    Clock::time_point buildNextUnlocked(std::unique_lock<std::mutex>& guard);
    // Queues the failed builds whose time to be tried again has come; gives the earliest time still ahead
    // (time_point::max() when there is none).
    Clock::time_point queueDueRetriesUnlocked(Clock::time_point now);
    // Builds the slot's pending request, releasing the lock while it builds.
    void buildUnlocked(std::unique_lock<std::mutex>& guard, const std::shared_ptr<Slot>& slot);

    Options options;
    // The worker's lock guards every field below but the worker itself.
    std::deque<std::shared_ptr<Slot>> queue;
    std::vector<std::shared_ptr<Slot>> retries; // slots whose failed build waits to be tried again
    std::shared_ptr<Slot> current;              // the slot being built

    // Last: it stops and joins its thread before anything the thread uses goes. Its changed() tells render
    // threads that a build ended or the thread did.
    platform::BackgroundWorker worker;
};

platform::BackgroundWorker::Options GeometryWorker::State::workerOptions(const Options& options) {
    platform::BackgroundWorker::Options w;
    w.threadName = "glowbound geom";
    w.belowHost = true;
    w.stopTimeout = options.stopTimeout;
    w.keepCodeMapped = options.keepCodeMapped;
    return w;
}

Clock::time_point GeometryWorker::State::buildNextUnlocked(std::unique_lock<std::mutex>& guard) {
    const Clock::time_point nextRetry = queueDueRetriesUnlocked(Clock::now());
    if (queue.empty()) {
        return nextRetry;
    }
    std::shared_ptr<Slot> slot = std::move(queue.front());
    queue.pop_front();
    slot->queued = false;
    buildUnlocked(guard, slot);
    return Clock::time_point::min();
}

Clock::time_point GeometryWorker::State::queueDueRetriesUnlocked(Clock::time_point now) {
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

void GeometryWorker::State::buildUnlocked(std::unique_lock<std::mutex>& guard,
                                          const std::shared_ptr<Slot>& slot) {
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
    worker.changed().notify_all();
    if (options.afterBuild && !stopped) {
        guard.unlock();
        options.afterBuild(request, !failed);
        guard.lock();
    }
}

namespace {

// The worker goes with the library: the teardown hook has normally stopped it already; the library's unload
// without the teardown call and the process exit stop it here.
platform::LibraryInstance<GeometryWorker> processWorker;

} // namespace

GeometryWorker& GeometryWorker::instance() {
    return processWorker.get([] { return new GeometryWorker(Options{}); });
}

bool GeometryWorker::installInstance(Options options) {
    return processWorker.install([&] { return new GeometryWorker(std::move(options)); });
}

GeometryWorker::GeometryWorker(Options options) : state_(std::make_shared<State>(std::move(options))) {}

GeometryWorker::~GeometryWorker() {
    state_->worker.stopAndJoin();
}

bool GeometryWorker::shutdownWithinBound() {
    return state_->worker.stopWithinBound();
}

GeometryBuild::GeometryBuild(GeometryWorker& worker)
    : worker_(worker.state_), slot_(std::make_shared<GeometryWorker::Slot>()) {}

GeometryBuild::~GeometryBuild() {
    std::lock_guard<std::mutex> guard(worker_->worker.mutex());
    slot_->abandoned = true;
    slot_->pending = false;
    slot_->retry = false;
    slot_->set.reset();
    slot_->stop.store(true, std::memory_order_relaxed);
}

void GeometryBuild::setCellGridOptions(const CellGridOptions& options) {
    std::lock_guard<std::mutex> guard(worker_->worker.mutex());
    slot_->grid = options;
}

std::shared_ptr<const OutlineGeometry> GeometryBuild::update(const GeometryRequest& request,
                                                             const SliceSetHandle& set, GeometryWait wait) {
    GeometryWorker::State& s = *worker_;
    GeometryWorker::Slot& slot = *slot_;
    const bool changed = lastSerial_ == 0 || request != lastRequest_ || set.get() != lastSet_.get();
    std::unique_lock<std::mutex> guard(s.worker.mutex());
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
    if (slot.pending && !slot.queued && s.worker.startUnlocked()) {
        slot.queued = true;
        s.queue.push_back(slot_);
        s.worker.wake();
    }
    // Waits only for a request just handed over, or for any that is not built yet when told to wait for it.
    auto answered = [&] { return slot.publishedSerial >= lastSerial_ || !s.worker.runningUnlocked(); };
    if ((changed || wait == kWaitUntilBuilt) && !answered() && wait.count() > 0) {
        if (wait == kWaitUntilBuilt) {
            s.worker.changed().wait(guard, answered);
        } else {
            s.worker.changed().wait_for(guard, wait, answered);
        }
    }
    // Without a worker (none could be started, or it is shutting down) the render thread builds itself,
    // unless a worker let go by an unload is still building here; a failed build too, once its pause is over.
    const bool running = s.worker.runningUnlocked();
    if (!running && !slot.building && slot.retry && Clock::now() >= slot.retryAt) {
        slot.retry = false;
        slot.pending = true;
    }
    if (!running && !slot.building && slot.pending) {
        s.buildUnlocked(guard, slot_);
    }
    return slot.published;
}

} // namespace fx
