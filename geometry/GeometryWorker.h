// Outline geometry built in the background: the render thread hands its request over and draws whatever
// tables are ready, waiting for new ones only briefly.
#pragma once

#include "geometry/CellGrid.h"
#include "geometry/GeometryRequest.h"
#include "geometry/OutlineGeometry.h"
#include "slices/SliceSet.h"

#include <chrono>
#include <functional>
#include <memory>

namespace fx {

// One background thread per process builds the geometry of every instance, newest request first in each.
// It starts on first use, ends with the library (or the process), and starts again when used after that.
class GeometryWorker {
public:
    struct Options {
        // How long an unload waits for a build in flight. Builds stop at their next stage, unit or grid row once
        // asked, so this is only reached on a machine that is badly overloaded.
        std::chrono::milliseconds stopTimeout{2000};
        // Keeps the library's code mapped for a worker that outlives an unload; run at most once. Empty: the
        // platform's own.
        std::function<void()> keepCodeMapped;
        // Runs on the worker before each build, with the request it is for (tests: a slow, gated or failing
        // build; what it throws counts as a failed build).
        std::function<void(const GeometryRequest&)> beforeBuild;
        // Runs on the worker after each build that was not stopped, with the request it was for and whether
        // it made tables (tests: knowing when the worker is done).
        std::function<void(const GeometryRequest&, bool built)> afterBuild;
        // A build that fails (out of memory in a large merge, most likely) is tried again after this long,
        // then after twice as long each time it fails again, up to retryMax; a build that succeeds starts
        // over.
        std::chrono::milliseconds retryFirst{100};
        std::chrono::milliseconds retryMax{3200};
    };

    // The one worker of the process, created on first use; it goes only with the library (or the process).
    static GeometryWorker& instance();
    // Creates the process's worker with these options before anything uses it (test builds of the plugin:
    // slow or gated builds). False when it exists already.
    static bool installInstance(Options options);

    explicit GeometryWorker(Options options);
    GeometryWorker() : GeometryWorker(Options{}) {}
    // Stops the thread and waits for it, however long its build takes.
    ~GeometryWorker();

    // Library unload and process exit: stops the thread, waiting at most stopTimeout. True when it ended and
    // was joined; false when it was let go inside a build (its code is then kept mapped, and the worker must
    // stay alive for it).
    bool shutdownWithinBound();

    GeometryWorker(const GeometryWorker&) = delete;
    GeometryWorker& operator=(const GeometryWorker&) = delete;

    struct State;
    struct Slot;

private:
    friend class GeometryBuild;
    std::shared_ptr<State> state_;
};

// How long the render thread waits for the tables of a request it has just handed over.
using GeometryWait = std::chrono::microseconds;
// Waits until the tables of the request are built: offline rendering and tests, where every frame must show
// its own geometry.
constexpr GeometryWait kWaitUntilBuilt = GeometryWait::max();

// One instance's geometry on the worker. Render thread only.
class GeometryBuild {
public:
    explicit GeometryBuild(GeometryWorker& worker = GeometryWorker::instance());
    // Stops a build in flight for this instance without waiting for it.
    ~GeometryBuild();

    // Hands the request and set over when either differs from the last ones handed over, then waits up to
    // `wait` for their tables. Gives the newest tables finished so far, which are those of this request when
    // they were ready in time, or of an earlier one; null before the first are ready.
    std::shared_ptr<const OutlineGeometry> update(const GeometryRequest& request, const SliceSetHandle& set,
                                                  GeometryWait wait);

    // Cell grid threads for this instance's builds; results do not depend on it. Applies from the next build.
    void setCellGridOptions(const CellGridOptions& options);

    GeometryBuild(const GeometryBuild&) = delete;
    GeometryBuild& operator=(const GeometryBuild&) = delete;

private:
    std::shared_ptr<GeometryWorker::State> worker_;
    std::shared_ptr<GeometryWorker::Slot> slot_;
    GeometryRequest lastRequest_;
    SliceSetHandle lastSet_;
    uint64_t lastSerial_ = 0; // the newest request handed over; 0 before the first
};

} // namespace fx
