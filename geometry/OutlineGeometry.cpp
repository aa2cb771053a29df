// Lazy rebuilding of the outline geometry by its three keys.
#include "geometry/OutlineGeometry.h"

#include <cstdio>

namespace fx {

std::string outlineKey(const GeometryRequest& r, int32_t setVersion) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%u|%d|%d|%d|%d|%d|%d|%.2f|%d|%.2f|%d|%d|", unsigned(setVersion),
                  r.source, r.screen, r.sliceFrom, r.sliceTo, r.gridColumns, r.gridRows, double(r.gridGap),
                  r.joinMode, double(r.cornerRadius), r.viewWidth, r.viewHeight);
    return buffer + r.nameFilter;
}

std::string reachKey(float reachIn, float reachOut) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.2f|%.2f", double(reachIn), double(reachOut));
    return buffer;
}

std::string patternKey(float period, int32_t countMode) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.3f|%d", double(period), countMode);
    return buffer;
}

std::vector<float> boxInstances(const std::vector<OutlineBox>& boxes, const std::vector<int32_t>& boxUnit) {
    std::vector<float> out;
    out.reserve(boxes.size() * kBoxInstanceFloats);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const OutlineBox& b = boxes[i];
        const float unit = i < boxUnit.size() ? float(boxUnit[i]) : 0.0f;
        out.insert(out.end(),
                   {b.centre.x, b.centre.y, b.axis.x, b.axis.y, b.half.x, b.half.y, float(i), unit});
    }
    return out;
}

void OutlineGeometry::resetKeys() {
    for (std::string& k : keys_) {
        k.clear();
    }
    haveLast_ = false;
}

void OutlineGeometry::clear() {
    units_.primitives.clear();
    units_.units.clear();
    units_.unitRecords.clear();
    layout_.boxes.clear();
    boxInstances_.clear();
    resetKeys();
}

unsigned OutlineGeometry::refreshTables(const GeometryRequest& request, const SliceSet* set) {
    if (request.viewWidth <= 0 || request.viewHeight <= 0) {
        return 0;
    }
    const int32_t version = set != nullptr ? set->version : 0;
    // The same request and set give the same keys: the usual frame ends here without formatting them.
    if (haveLast_ && version == lastVersion_ && request == lastRequest_) {
        return 0;
    }
    lastRequest_ = request;
    lastVersion_ = version;
    haveLast_ = true;
    viewWidth_ = request.viewWidth;
    viewHeight_ = request.viewHeight;

    unsigned ran = 0;
    std::string key = outlineKey(request, version);
    if (key != keys_[0]) {
        keys_[0] = std::move(key);
        layout_ = layoutOutlines(request, set);
        units_ = buildUnits(request, layout_.outlines, layout_.boxes);
        boxInstances_ = boxInstances(layout_.boxes, units_.boxUnit);
        ran |= kStageOutlines;
    }
    const float reachIn = quantiseReach(request.reachInside);
    const float reachOut = quantiseReach(request.reachOutside);
    key = reachKey(reachIn, reachOut);
    if (ran != 0 || key != keys_[1]) {
        keys_[1] = std::move(key);
        edges_ = buildEdgeTables(units_, reachIn, reachOut, gridOptions_);
        ran |= kStageEdgeTables;
    }
    key = patternKey(request.period, request.countMode);
    if (ran != 0 || key != keys_[2]) {
        keys_[2] = std::move(key);
        texture_ = buildEdgeTexture(units_, edges_, request.period, request.countMode);
        ran |= kStageEdgeTexture;
    }
    return ran;
}

} // namespace fx
