// The process-wide slice loader: one background worker keeps the current slice set in step with the files.
#pragma once

#include "slices/SliceSet.h"

#include <string>

namespace fx {

// Every call may come from any thread; each takes the loader's lock only briefly.
class SliceLoader {
public:
    // The one loader of the process, created on first use and never destroyed.
    static SliceLoader& instance();

    void startWorker(); // render thread: make sure the worker runs
    void
    setPresetPath(const std::string& path); // render thread: trimmed "Preset File" text; empty = discovery
    void requestReload();                   // render thread: force the next pass
    SliceSetHandle currentSet();            // any thread: the published set (never null)
    void stopWorker();                      // teardown: stop the worker, waiting at most 3 seconds

    SliceLoader(const SliceLoader&) = delete;
    SliceLoader& operator=(const SliceLoader&) = delete;

private:
    SliceLoader();
    struct State;
    State* state_;
};

} // namespace fx
