// The slice loader: a polling worker that chooses, reads and publishes the current slice set.
//
// Pattern: wait with a predicate that includes the stop flag, copy the request out under the lock, do the
// file work unlocked, publish under the lock, notify after every state change.
#include "slices/SliceLoader.h"

#include "platform/BackgroundWorker.h"
#include "platform/Files.h"
#include "platform/LibraryInstance.h"
#include "slices/PresetDiscovery.h"
#include "slices/PresetReader.h"

#include <mutex>
#include <utility>

namespace fx {

using Clock = platform::BackgroundWorker::Clock;

struct SliceLoader::State {
    explicit State(Options opts)
        : options(withPlatformServices(std::move(opts))),
          worker(workerOptions(options),
                 platform::BackgroundWorker::Work{
                     [this] { return reloadRequested; },
                     [this](platform::BackgroundWorker::Lock& guard) { return passUnlocked(guard); },
                     nullptr}) {}

    static Options withPlatformServices(Options options);
    static platform::BackgroundWorker::Options workerOptions(const Options& options);

    // Worker thread, the lock held: one pass, run unlocked; gives the time of the next poll.
    Clock::time_point passUnlocked(platform::BackgroundWorker::Lock& guard);
    // Worker thread: chooses, reads and publishes; may throw (passUnlocked swallows it).
    void loadOnce();

    Options options;

    // The worker's lock guards every field below except the discovery cache.
    SliceSetHandle current = std::make_shared<const SliceSet>();
    std::string requestedPath;
    bool reloadRequested = false;
    int32_t generation = 1;
    std::string loadedPath;
    int64_t loadedStamp = -1;
    uint64_t passesDone = 0;

    DiscoveryCache cache; // worker thread only, outside the lock

    // Last: it stops and joins its threads before anything they use goes.
    platform::BackgroundWorker worker;
};

SliceLoader::Options SliceLoader::State::withPlatformServices(Options options) {
    if (!options.documentsFolder)
        options.documentsFolder = [] { return platform::documentsFolder(); };
    if (!options.readFile)
        options.readFile = [](const std::string& path, std::string& out, size_t cap) {
            return platform::readWholeFile(path, out, cap);
        };
    return options;
}

platform::BackgroundWorker::Options SliceLoader::State::workerOptions(const Options& options) {
    platform::BackgroundWorker::Options w;
    w.threadName = "glowbound-slice";
    w.stopTimeout = options.stopTimeout;
    w.keepCodeMapped = options.keepCodeMapped;
    w.threadStarting = options.workerStarting;
    return w;
}

Clock::time_point SliceLoader::State::passUnlocked(platform::BackgroundWorker::Lock& guard) {
    guard.unlock();
    try {
        loadOnce();
    } catch (...) {
        // A failed pass (an exhausted allocation, say) changes nothing; the next one tries again.
    }
    guard.lock();
    ++passesDone;
    worker.changed().notify_all();
    return Clock::now() + options.pollInterval;
}

void SliceLoader::State::loadOnce() {
    std::string requested;
    bool forced = false;
    {
        std::lock_guard<std::mutex> guard(worker.mutex());
        requested = requestedPath;
        forced = reloadRequested;
        reloadRequested = false;
    }

    const std::string documents = requested.empty() ? options.documentsFolder() : std::string();
    const PresetChoice choice = choosePresetFile(requested, cache, documents);
    {
        std::lock_guard<std::mutex> guard(worker.mutex());
        if (!forced && choice.path == loadedPath && choice.stamp == loadedStamp) {
            worker.changed().notify_all();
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
            std::lock_guard<std::mutex> guard(worker.mutex());
            worker.changed().notify_all();
            return;
        }
        fresh->sourcePath = choice.path;
    }

    SliceSetHandle replaced; // released after the lock, so no reader waits for a large set being freed
    {
        std::lock_guard<std::mutex> guard(worker.mutex());
        loadedPath = choice.path;
        loadedStamp = choice.stamp;
        if (!sameContent(*fresh, *current)) {
            fresh->version = ++generation;
            replaced = std::move(current);
            current = std::move(fresh);
        }
        worker.changed().notify_all();
    }
}

namespace {

// The loader goes with the library: the teardown hook normally stopped the worker already; the library's
// unload without the teardown call and the process exit stop it here. Neither waits on a read that does not
// return for longer than the stop's bound: such a worker is let go, and the loader stays for it. The code
// stays too: once a pass ran past the bound, stopWorker or the next frame's startWorker kept the library
// mapped, so the host's unload runs no destructor and this runs only at process exit. (A host that unloads
// without the teardown call within the bound of a read starting to hang is the one case left: its unload
// unmaps the code regardless.)
platform::LibraryInstance<SliceLoader> processLoader;

} // namespace

SliceLoader& SliceLoader::instance() {
    return processLoader.get([] { return new SliceLoader(Options{}); });
}

SliceLoader& SliceLoader::instance(Options firstUse) {
    return processLoader.get([&] { return new SliceLoader(std::move(firstUse)); });
}

SliceLoader::SliceLoader(Options options) : state_(std::make_unique<State>(std::move(options))) {}

SliceLoader::~SliceLoader() {
    state_->worker.stopAndJoin();
}

void SliceLoader::shutdown() {
    state_->worker.stopAndJoin();
}

bool SliceLoader::shutdownWithinBound() {
    return state_->worker.stopWithinBound();
}

void SliceLoader::startWorker() {
    state_->worker.start();
    state_->worker.keepCodeIfStuck();
}

void SliceLoader::setPresetPath(const std::string& path) {
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.worker.mutex());
    if (path == s.requestedPath)
        return;
    s.requestedPath = path;
    s.reloadRequested = true;
    s.worker.wake();
}

void SliceLoader::requestReload() {
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.worker.mutex());
    s.reloadRequested = true;
    s.worker.wake();
}

SliceSetHandle SliceLoader::currentSet() {
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.worker.mutex());
    return s.current;
}

void SliceLoader::stopWorker() {
    state_->worker.stopWithinBound();
}

bool SliceLoader::isStarted() {
    std::lock_guard<std::mutex> guard(state_->worker.mutex());
    return state_->worker.startedUnlocked();
}

bool SliceLoader::isRunning() {
    std::lock_guard<std::mutex> guard(state_->worker.mutex());
    return state_->worker.runningUnlocked();
}

uint64_t SliceLoader::passCount() {
    std::lock_guard<std::mutex> guard(state_->worker.mutex());
    return state_->passesDone;
}

bool SliceLoader::waitForPasses(uint64_t count, std::chrono::milliseconds limit) {
    State& s = *state_;
    std::unique_lock<std::mutex> guard(s.worker.mutex());
    return s.worker.changed().wait_for(guard, limit, [&] { return s.passesDone >= count; });
}

bool SliceLoader::waitUntilSettled(std::chrono::milliseconds limit) {
    State& s = *state_;
    std::unique_lock<std::mutex> guard(s.worker.mutex());
    return s.worker.changed().wait_for(guard, limit, [&] {
        return !s.worker.runningUnlocked() || (s.worker.waitingUnlocked() && !s.reloadRequested);
    });
}

bool SliceLoader::waitForSet(const std::function<bool(const SliceSet&)>& predicate,
                             std::chrono::milliseconds limit) {
    State& s = *state_;
    std::unique_lock<std::mutex> guard(s.worker.mutex());
    return s.worker.changed().wait_for(guard, limit, [&] { return predicate(*s.current); });
}

} // namespace fx
