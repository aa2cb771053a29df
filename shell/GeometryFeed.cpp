// One geometry build per recent view size, and the tables each hands out.
#include "shell/GeometryFeed.h"

namespace fx {

// Keeps one geometry build per view size and sends each request to the build of its size. `update`
// finds or creates that entry, stamps it from a running counter and returns whatever its build
// gives. `refreshGeometry` passes the result on to the GL side under the same width and height,
// null included.
GeometryFeed::GeometryFeed(GeometryWorker& worker) : worker_(worker) {}

void GeometryFeed::setCellGridOptions(const CellGridOptions& options) {
    gridOptions_ = options;
    for (View& view : views_) {
        view.build->setCellGridOptions(options);
    }
}

std::shared_ptr<const OutlineGeometry> GeometryFeed::update(const GeometryRequest& request,
                                                            const SliceSetHandle& set) {
    // Returns before `views_` is touched, so an empty view neither evicts a size nor counts as a
    // use.
    if (request.viewWidth <= 0 || request.viewHeight <= 0) {
        return nullptr;
    }
    View* view = nullptr;
    for (View& kept : views_) {
        if (kept.width == request.viewWidth && kept.height == request.viewHeight) {
            view = &kept;
        }
    }
    if (view == nullptr) {
        if (views_.size() < size_t(kKeptViews)) {
            views_.emplace_back();
            view = &views_.back();
        } else {
            view = &views_.front();
            // Stamps come from `++uses_` and never tie: of entries stamped 7 and 4, the one
            // stamped 4 is reused.
            for (View& kept : views_) {
                view = kept.lastUse < view->lastUse ? &kept : view;
            }
        }
        view->width = request.viewWidth;
        view->height = request.viewHeight;
        view->build = std::make_unique<GeometryBuild>(worker_); // the old one's build, if any, is stopped
        // A new build starts without the options set earlier, so it gets the stored copy before
        // its first request.
        view->build->setCellGridOptions(gridOptions_);
    }
    view->lastUse = ++uses_;
    return view->build->update(request, set, wait_);
}

bool refreshGeometry(GeometryFeed& feed, OutlineGeometryGl& gl, const GeometryRequest& request,
                     const SliceSetHandle& set) {
    return gl.show(request.viewWidth, request.viewHeight, feed.update(request, set));
}

} // namespace fx
