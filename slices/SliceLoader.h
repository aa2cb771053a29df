// The process-wide slice loader: one background worker keeps the current slice set in step with the files.
#pragma once

#include "slices/SliceSet.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace fx {

// Every call may come from any thread; each takes the loader's lock only briefly and never waits for the
// disk.
class SliceLoader {
public:
    // What a loader depends on besides its lock. Empty functions take the platform's own services.
    struct Options {
        std::function<std::string()> documentsFolder;
        std::function<bool(const std::string& path, std::string& out, size_t cap)> readFile;
        std::chrono::milliseconds pollInterval{1000}; // idle time between two passes
        std::chrono::milliseconds stopTimeout{3000};  // how long stopWorker waits for a busy worker
        std::function<void()> workerStarting;         // run first on every new worker thread (tests)
    };

    // The one loader of the process, created on first use; it goes only with the library (or the process).
    static SliceLoader& instance();

    // A loader of its own (tests); instance() is the one the plugin uses.
    explicit SliceLoader(Options options);
    // Stops its worker and waits for every worker it ever started, however long their passes take.
    ~SliceLoader();

    void startWorker(); // render thread: make sure the worker runs
    void
    setPresetPath(const std::string& path); // render thread: trimmed "Preset File" text; empty = discovery
    void requestReload();                   // render thread: force the next pass
    SliceSetHandle currentSet();            // any thread: the published set (never null)
    void stopWorker();                      // teardown: stop the worker, waiting at most stopTimeout
    // Any thread: stop the worker and wait, without a time limit, until every worker this loader ever started
    // has ended. Library unload and destruction; a later startWorker starts afresh.
    void shutdown();

    // Observation for tests and tools; each waits on the loader's own condition, at most limit.
    bool isStarted();
    bool isRunning();
    uint64_t passCount(); // passes finished so far, over every worker
    bool waitForPasses(uint64_t count, std::chrono::milliseconds limit);
    // Until every request made before the call has been served and the worker waits again (or is not
    // running).
    bool waitUntilSettled(std::chrono::milliseconds limit);
    // Until the current set satisfies the predicate (run under the loader's lock: keep it short).
    bool waitForSet(const std::function<bool(const SliceSet&)>& predicate, std::chrono::milliseconds limit);

    SliceLoader(const SliceLoader&) = delete;
    SliceLoader& operator=(const SliceLoader&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace fx
