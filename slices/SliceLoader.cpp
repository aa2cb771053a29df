// The slice loader: a polling worker that chooses, reads and publishes the current slice set.
//
// Pattern: wait with a predicate that includes the stop flag, copy the request out under the lock, do the
// file work unlocked, publish under the lock, notify after every state change.
#include "slices/SliceLoader.h"

#include "platform/Thread.h"

#include "platform/Files.h"
#include "platform/LibraryThread.h"
#include "slices/PresetDiscovery.h"
#include "slices/PresetReader.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace fx {

using Clock = std::chrono::steady_clock;

struct SliceLoader::State {
    explicit State(Options opts) : options(std::move(opts)) {
        if (!options.documentsFolder)
            options.documentsFolder = [] { return platform::documentsFolder(); };
        if (!options.readFile)
            options.readFile = [](const std::string& path, std::string& out, size_t cap) {
                return platform::readWholeFile(path, out, cap);
            };
    }

    Options options;

    std::mutex lock; // guards every field below except the discovery cache
    std::condition_variable wake;
    std::thread worker;
    bool running = false;
    bool stopRequested = false;
    bool started = false;
    SliceSetHandle current = std::make_shared<const SliceSet>();
    std::string requestedPath;
    bool reloadRequested = false;
    int32_t generation = 1;
    std::string loadedPath;
    int64_t loadedStamp = -1;

    // A worker whose serial is no longer the current one leaves at its next wait, so a restart after a stop
    // that gave up waiting never leaves two workers polling.
    uint64_t workerSerial = 0;
    // Workers that stopWorker stopped waiting for. The next worker joins them before its first pass, so
    // passes never overlap; whatever is left is joined when the loader shuts down.
    std::vector<std::thread> retired;
    bool idle = false; // the current worker waits for its next pass
    uint64_t passesDone = 0;

    DiscoveryCache cache; // worker thread only, outside the lock

    // Worker thread: the body of one worker.
    void workerMain(uint64_t serial);
    // Worker thread: one pass; may throw (the caller swallows it).
    void loadOnce();
    // Any thread: stop every worker and wait for all of them without a time limit.
    void shutdown();

    bool shouldStopUnlocked(uint64_t serial) const { return stopRequested || serial != workerSerial; }
};

void SliceLoader::State::workerMain(uint64_t serial) {
    platform::nameCurrentThread("glowbound-slice");
    if (options.workerStarting)
        options.workerStarting();
    std::vector<std::thread> predecessors;
    {
        std::lock_guard<std::mutex> guard(lock);
        predecessors.swap(retired);
    }
    for (std::thread& t : predecessors) {
        if (t.get_id() != std::this_thread::get_id()) {
            t.join(); // an older worker still inside its pass finishes it first
            continue;
        }
        // A stop gave up on this worker before it even got here; whoever comes next joins it.
        std::lock_guard<std::mutex> guard(lock);
        retired.push_back(std::move(t));
    }

    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        if (shouldStopUnlocked(serial))
            break;
        guard.unlock();
        try {
            loadOnce();
        } catch (...) {
            // A failed pass (an exhausted allocation, say) changes nothing; the next one tries again.
        }
        guard.lock();
        ++passesDone;
        wake.notify_all();
        if (shouldStopUnlocked(serial))
            break;
        // Idle until the poll deadline, a reload or a stop; stopping wins when both are asked.
        const Clock::time_point deadline = Clock::now() + options.pollInterval;
        idle = true;
        wake.notify_all();
        wake.wait_until(guard, deadline, [&] { return shouldStopUnlocked(serial) || reloadRequested; });
        idle = false;
    }
    if (serial == workerSerial)
        running = false;
    wake.notify_all();
}

void SliceLoader::State::loadOnce() {
    std::string requested;
    bool forced = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        requested = requestedPath;
        forced = reloadRequested;
        reloadRequested = false;
    }

    const std::string documents = requested.empty() ? options.documentsFolder() : std::string();
    const PresetChoice choice = choosePresetFile(requested, cache, documents);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!forced && choice.path == loadedPath && choice.stamp == loadedStamp) {
            wake.notify_all();
            return; // unchanged path and stamp: the file is not read again
        }
    }

    auto fresh = std::make_shared<SliceSet>(); // one allocation for the set and its reference count
    if (!choice.path.empty() && choice.stamp != 0) {
        std::string text;
        if (!options.readFile(choice.path, text, kMaxPresetBytes) || !readPreset(text, *fresh)) {
            // The last good set stays; the path and stamp are not recorded, so the next pass reads it again.
            std::lock_guard<std::mutex> guard(lock);
            wake.notify_all();
            return;
        }
        fresh->sourcePath = choice.path;
    }

    SliceSetHandle replaced; // released after the lock, so no reader waits for a large set being freed
    {
        std::lock_guard<std::mutex> guard(lock);
        loadedPath = choice.path;
        loadedStamp = choice.stamp;
        if (!sameContent(*fresh, *current)) {
            fresh->version = ++generation;
            replaced = std::move(current);
            current = std::move(fresh);
        }
        wake.notify_all();
    }
}

void SliceLoader::State::shutdown() {
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> guard(lock);
        stopRequested = true;
        wake.notify_all();
        workers.swap(retired);
        if (worker.joinable())
            workers.push_back(std::move(worker));
    }
    // Newest first: it may be joining the older ones itself.
    for (auto it = workers.rbegin(); it != workers.rend(); ++it)
        it->join();
    std::lock_guard<std::mutex> guard(lock);
    running = false;
    started = false;
    wake.notify_all();
}

namespace {

std::atomic<SliceLoader*> processLoader{nullptr};

// When the library is unloaded or the process exits, no worker may outlive the code it runs, and the loader
// goes with the library. The teardown hook normally stopped the worker already; this catches a worker that
// stopWorker had to leave running, and a host that unloads without the teardown call. On Windows static
// destructors run under the loader lock, where joining a thread deadlocks, so there the teardown hook alone
// stops the worker and the loader stays; a running worker holds a reference to the DLL instead, so the DLL is
// unmapped only after its worker has ended.
struct UnloadGuard {
    ~UnloadGuard() {
#ifndef _WIN32
        if (SliceLoader* loader = processLoader.exchange(nullptr)) {
            loader->shutdown();
            delete loader;
        }
#endif
    }
};
UnloadGuard unloadGuard;

} // namespace

SliceLoader& SliceLoader::instance() {
    SliceLoader* loader = processLoader.load(std::memory_order_acquire);
    if (loader)
        return *loader;
    // First use. Creating a loader starts nothing, so a thread that loses the race just drops its own.
    auto* created = new SliceLoader(Options{});
    if (processLoader.compare_exchange_strong(loader, created, std::memory_order_acq_rel))
        return *created;
    delete created;
    return *loader;
}

SliceLoader::SliceLoader(Options options) : state_(std::make_unique<State>(std::move(options))) {}

SliceLoader::~SliceLoader() {
    state_->shutdown();
}

void SliceLoader::shutdown() {
    state_->shutdown();
}

void SliceLoader::startWorker() {
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.started)
        return;
    s.stopRequested = false;
    s.started = true;
    if (s.worker.joinable())
        s.retired.push_back(std::move(s.worker));
    const uint64_t serial = ++s.workerSerial;
    try {
        s.worker = std::thread([&s, serial] {
            // The library's code stays mapped while its worker runs, even if a host frees it without the
            // teardown call or while a stop that gave up waits for the pass in flight.
            struct Start {
                State* state;
                uint64_t serial;
            } start{&s, serial};
            platform::runLibraryThread(
                [](void* context) {
                    auto* w = static_cast<Start*>(context);
                    w->state->workerMain(w->serial);
                },
                &start);
        });
        s.running = true;
    } catch (const std::system_error&) {
        s.running = false; // failed to start: started stays true, so no later call tries again
    }
}

void SliceLoader::setPresetPath(const std::string& path) {
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.lock);
    if (path == s.requestedPath)
        return;
    s.requestedPath = path;
    s.reloadRequested = true;
    s.wake.notify_all();
}

void SliceLoader::requestReload() {
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.lock);
    s.reloadRequested = true;
    s.wake.notify_all();
}

SliceSetHandle SliceLoader::currentSet() {
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.lock);
    return s.current;
}

void SliceLoader::stopWorker() {
    State& s = *state_;
    std::unique_lock<std::mutex> guard(s.lock);
    if (!s.started)
        return;
    s.stopRequested = true;
    s.wake.notify_all();
    const Clock::time_point deadline = Clock::now() + s.options.stopTimeout;
    s.wake.wait_until(guard, deadline, [&] { return !s.running; });
    const bool finished = !s.running;
    std::thread handle = std::move(s.worker);
    guard.unlock();
    if (handle.joinable()) {
        if (finished) {
            handle.join();
        } else {
            // Still inside a pass: it ends at its next wait. Kept rather than detached, so that the next
            // worker and the unload can wait for it.
            guard.lock();
            s.retired.push_back(std::move(handle));
            guard.unlock();
        }
    }
    guard.lock();
    s.started = false;
}

bool SliceLoader::isStarted() {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->started;
}

bool SliceLoader::isRunning() {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->running;
}

uint64_t SliceLoader::passCount() {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->passesDone;
}

bool SliceLoader::waitForPasses(uint64_t count, std::chrono::milliseconds limit) {
    State& s = *state_;
    std::unique_lock<std::mutex> guard(s.lock);
    return s.wake.wait_for(guard, limit, [&] { return s.passesDone >= count; });
}

bool SliceLoader::waitUntilSettled(std::chrono::milliseconds limit) {
    State& s = *state_;
    std::unique_lock<std::mutex> guard(s.lock);
    return s.wake.wait_for(guard, limit, [&] { return !s.running || (s.idle && !s.reloadRequested); });
}

bool SliceLoader::waitForSet(const std::function<bool(const SliceSet&)>& predicate,
                             std::chrono::milliseconds limit) {
    State& s = *state_;
    std::unique_lock<std::mutex> guard(s.lock);
    return s.wake.wait_for(guard, limit, [&] { return predicate(*s.current); });
}

} // namespace fx
