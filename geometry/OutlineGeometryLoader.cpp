// The frame's refresh against the process-wide slice loader's current set.
#include "geometry/OutlineGeometry.h"

#include "slices/SliceLoader.h"

namespace fx {

bool OutlineGeometry::refresh(const GeometryRequest& request) {
    if (edgeTex_.id() == 0 || request.viewWidth <= 0 || request.viewHeight <= 0) {
        return false;
    }
    // Held until the end of the refresh; a set published meanwhile is picked up next frame.
    const SliceSetHandle set = SliceLoader::instance().currentSet();
    return refresh(request, set);
}

} // namespace fx
