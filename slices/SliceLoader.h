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
        std::chrono::milliseconds stopTimeout{3000};  // how long a stop or an unload waits for a busy worker
        std::function<void()> workerStarting;         // run first on every new worker thread (tests)
        // Keeps the library's code mapped for a worker that may outlive the host's hold on it, once a pass
        // has run past stopTimeout; run at most once. Empty: the platform's own.
        std::function<void()> keepCodeMapped;
    };

    // The one loader of the process, created on first use; it goes only with the library (or the process).
    static SliceLoader& instance();
    // The same; when this call is the first use, the loader is made with these services (tests that drive a
    // library's own loader).
    static SliceLoader& instance(Options firstUse);

    // A loader of its own (tests); instance() is the one the plugin uses.
    explicit SliceLoader(Options options);
    // Stops its worker and waits for every worker it ever started, however long their passes take.
    ~SliceLoader();

    // Render thread, every frame: make sure the worker runs. Once a pass has run past stopTimeout, the first
    // call after that keeps the library's code mapped (keepCodeMapped), while the host still holds it.
    void startWorker();
    void
    setPresetPath(const std::string& path); // render thread: trimmed "Preset File" text; empty = discovery
    void requestReload();                   // render thread: force the next pass
    SliceSetHandle currentSet();            // any thread: the published set (never null)
    // Teardown: stop the worker, waiting at most stopTimeout. A worker still inside its pass then (a read
    // that does not return) is left to end by itself, and the library's code is kept mapped for it.
    void stopWorker();
    // Any thread: stop the worker and wait, without a time limit, until every worker this loader ever started
    // has ended. Destruction; a later startWorker starts afresh.
    void shutdown();
    // Library unload and process exit: stop the worker and wait until every worker has ended, but never past
    // stopTimeout, and not at all for a pass that a stop or a frame has already let go. True when all ended
    // and were joined. False when one is still inside its pass: it is let go, and the loader must stay alive
    // for it.
    bool shutdownWithinBound();

    // Observation for tests and tools; each waits on the loader's own condition, at most limit.
    bool isStarted();
    bool isRunning();
    uint64_t passCount(); // passes finished so far, over every worker
    bool waitForPasses(uint64_t count, std::chrono::milliseconds limit);
    // Until every request made before the call has been served and the worker waits again (or is not
    // running). Also the render thread of an offline host, which waits for the set of a new preset path.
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
