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
        if (!options.keepCodeMapped)
            options.keepCodeMapped = [] { platform::keepLibraryMappedForThreads(); };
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
    // Workers that stopWorker stopped waiting for. The next worker waits until they have ended before its
    // first pass, so passes never overlap, and then joins them; whatever is left is joined (or, after a read
    // that does not return, let go) when the loader shuts down.
    std::vector<std::thread> retired;
    int liveWorkers = 0; // worker threads started and not yet at their last act
    bool idle = false;   // the current worker waits for its next pass
    bool inPass = false; // some worker is inside a pass (never more than one)
    Clock::time_point passStarted;
    bool codeKept = false; // keepCodeMapped has run
    uint64_t passesDone = 0;

    DiscoveryCache cache; // worker thread only, outside the lock

    // Worker thread: the body of one worker.
    void workerMain(uint64_t serial);
    // Worker thread: one pass; may throw (the caller swallows it).
    void loadOnce();
    // Any thread: stop every worker and wait for all of them without a time limit.
    void shutdown();
    // Any thread: the same, but without waiting past the bound; true when every worker ended.
    bool shutdownWithinBound();

    bool shouldStopUnlocked(uint64_t serial) const { return stopRequested || serial != workerSerial; }
};

void SliceLoader::State::workerMain(uint64_t serial) {
    platform::nameCurrentThread("glowbound-slice");
    if (options.workerStarting)
        options.workerStarting();

    std::unique_lock<std::mutex> guard(lock);
    // An older worker that a stop gave up on may still be inside its pass: it finishes first, since passes
    // never overlap. Waiting on the condition rather than in a join lets a stop end this worker at once even
    // while the older one hangs in a read.
    wake.wait(guard, [&] { return shouldStopUnlocked(serial) || liveWorkers == 1; });
    if (!shouldStopUnlocked(serial)) {
        // Every older worker has left its body (a stop that gave up on this one would have stopped it above).
        std::vector<std::thread> ended;
        ended.swap(retired);
        guard.unlock();
        for (std::thread& t : ended)
            t.join();
        guard.lock();
    }

    for (;;) {
        if (shouldStopUnlocked(serial))
            break;
        inPass = true;
        passStarted = Clock::now();
        guard.unlock();
        try {
            loadOnce();
        } catch (...) {
            // A failed pass (an exhausted allocation, say) changes nothing; the next one tries again.
        }
        guard.lock();
        inPass = false;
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
    --liveWorkers;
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
        // A typed path that names a folder, a named pipe or a device is never opened: it could hold the pass
        // for ever. It fails like an unreadable file.
        if (choice.kind != platform::FileKind::Plain ||
            !options.readFile(choice.path, text, kMaxPresetBytes) || !readPreset(text, *fresh)) {
            // The last good set stays; the path and stamp are not recorded, so the next pass looks again.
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
    for (std::thread& t : workers)
        t.join();
    std::lock_guard<std::mutex> guard(lock);
    running = false;
    started = false;
    wake.notify_all();
}

bool SliceLoader::State::shutdownWithinBound() {
    std::unique_lock<std::mutex> guard(lock);
    stopRequested = true;
    wake.notify_all();
    // A pass gets stopTimeout in all, counted from its start: one that a stop already gave up on is not
    // waited for a second time.
    const Clock::time_point now = Clock::now();
    Clock::time_point deadline = now + options.stopTimeout;
    if (inPass && passStarted + options.stopTimeout < deadline)
        deadline = passStarted + options.stopTimeout;
    wake.wait_until(guard, deadline, [&] { return liveWorkers == 0; });
    const bool ended = liveWorkers == 0;
    std::vector<std::thread> workers;
    workers.swap(retired);
    if (worker.joinable())
        workers.push_back(std::move(worker));
    started = false;
    if (ended)
        running = false;
    wake.notify_all();
    guard.unlock();
    for (std::thread& t : workers) {
        if (ended)
            t.join(); // every worker has left its body: quick
        else
            t.detach(); // one hangs in a read; it ends by itself, with the state left alive for it
    }
    return ended;
}

namespace {

std::atomic<SliceLoader*> processLoader{nullptr};

// When the library is unloaded or the process exits, no worker may outlive the code it runs, and the loader
// goes with the library. The teardown hook normally stopped the worker already; this catches a host that
// unloads without the teardown call, and the process exit. Neither waits on a read that does not return for
// longer than the stop's bound: such a worker is let go, and the loader stays for it. The code stays too:
// once a pass ran past the bound, stopWorker or the next frame's startWorker kept the library mapped, so the
// host's unload runs no destructor and this runs only at process exit. (A host that unloads without the
// teardown call within the bound of a read starting to hang is the one case left: its unload unmaps the code
// regardless.) On Windows static destructors run under the loader lock, where joining a thread deadlocks, so
// there the teardown hook alone stops the worker and the loader stays; a running worker holds a reference to
// the DLL instead, so the DLL is unmapped only after its worker has ended, and the process exit ends the
// worker before any destructor runs.
struct UnloadGuard {
    ~UnloadGuard() {
#ifndef _WIN32
        SliceLoader* loader = processLoader.load(std::memory_order_acquire);
        if (loader && loader->shutdownWithinBound()) {
            processLoader.store(nullptr, std::memory_order_release);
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
    return instance(Options{});
}

SliceLoader& SliceLoader::instance(Options firstUse) {
    SliceLoader* loader = processLoader.load(std::memory_order_acquire);
    if (loader)
        return *loader;
    // First use. Creating a loader starts nothing, so a thread that loses the race just drops its own.
    auto* created = new SliceLoader(std::move(firstUse));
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

bool SliceLoader::shutdownWithinBound() {
    return state_->shutdownWithinBound();
}

void SliceLoader::startWorker() {
    State& s = *state_;
    std::unique_lock<std::mutex> guard(s.lock);
    if (s.started) {
        // A pass past the stop's bound may be a read that never returns. Keeping the code mapped now, while
        // the host still holds the library, means no unload can pull it from under that worker, with or
        // without the teardown call.
        if (!s.inPass || s.codeKept || Clock::now() - s.passStarted < s.options.stopTimeout)
            return;
        s.codeKept = true;
        guard.unlock();
        s.options.keepCodeMapped();
        return;
    }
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
        ++s.liveWorkers;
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
    bool keepCode = false;
    if (!finished && handle.joinable()) {
        // Still inside a pass, maybe a read that never returns: it ends at its next wait. Kept rather than
        // detached, so that the next worker and the unload can wait for it; and the host is about to unload
        // the library, so its code stays mapped for this worker from now on.
        s.retired.push_back(std::move(handle));
        keepCode = !s.codeKept;
        s.codeKept = true;
    }
    guard.unlock();
    if (keepCode)
        s.options.keepCodeMapped();
    if (handle.joinable())
        handle.join();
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
