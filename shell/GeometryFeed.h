// The hand-over of the frames' geometry requests to the geometry worker, one build per view size, and the
// newest tables built for each size.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/GeometryWorker.h"
#include "geometry/OutlineGeometry.h"
#include "render/OutlineGeometryGl.h"
#include "slices/SliceSet.h"

namespace fx {

// Hosts draw one instance into several targets every frame (the output and a smaller preview, a thumbnail),
// each at its own size. The geometry depends on the view size, so each recent view size keeps its own build
// on the worker, and no size's request ever replaces another's. No GL: the render layer's OutlineGeometryGl
// uploads and draws the tables handed out here. Render thread only.
class GeometryFeed {
public:
    // View sizes kept at once, as many as OutlineGeometryGl keeps GL objects for; the size asked for least
    // recently makes room for a new one (its build is stopped).
    static constexpr int kKeptViews = OutlineGeometryGl::kKeptViews;

    explicit GeometryFeed(GeometryWorker& worker = GeometryWorker::instance());

    // How long an update waits for the tables of a changed request (kWaitUntilBuilt, the default: until they
    // are built). A request not built in time gets its tables on the first update after they are ready;
    // meanwhile the update gives the newest tables there are for the size.
    void setBuildWait(GeometryWait wait) { wait_ = wait; }

    // Cell grid threads for every size's builds; results do not depend on it.
    void setCellGridOptions(const CellGridOptions& options);

    // Hands the request and the slice set the frame took (may be null) over for the request's view size and
    // gives the newest tables built for that size: null while none are, and for an empty view.
    std::shared_ptr<const OutlineGeometry> update(const GeometryRequest& request, const SliceSetHandle& set);

    // View sizes kept now.
    int keptViews() const { return int(views_.size()); }

    GeometryFeed(const GeometryFeed&) = delete;
    GeometryFeed& operator=(const GeometryFeed&) = delete;

private:
    struct View {
        int32_t width = 0;
        int32_t height = 0;
        std::unique_ptr<GeometryBuild> build;
        uint64_t lastUse = 0;
    };

    GeometryWorker& worker_;
    GeometryWait wait_ = kWaitUntilBuilt;
    CellGridOptions gridOptions_;
    std::vector<View> views_;
    uint64_t uses_ = 0; // updates so far: the order in which the sizes were last asked for
};

// Render thread, once per frame: the request handed over and the newest tables of its size shown by `gl`.
// True when `gl` took new tables (see OutlineGeometryGl::show).
bool refreshGeometry(GeometryFeed& feed, OutlineGeometryGl& gl, const GeometryRequest& request,
                     const SliceSetHandle& set);

} // namespace fx
