// Building the per-frame geometry request from plain parameter values.
#include "geometry/GeometryRequest.h"

#include <algorithm>
#include <cmath>

namespace fx {

bool operator==(const GeometryRequest& a, const GeometryRequest& b) {
    return a.source == b.source && a.screen == b.screen && a.sliceFrom == b.sliceFrom &&
           a.sliceTo == b.sliceTo && a.gridColumns == b.gridColumns && a.gridRows == b.gridRows &&
           a.gridGap == b.gridGap && a.joinMode == b.joinMode && a.cornerRadius == b.cornerRadius &&
           a.period == b.period && a.countMode == b.countMode && a.reachInside == b.reachInside &&
           a.reachOutside == b.reachOutside && a.viewWidth == b.viewWidth && a.viewHeight == b.viewHeight &&
           a.nameFilter == b.nameFilter;
}

int32_t roundParam(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    double v = value >= 0.0f ? double(value) + 0.5 : double(value) - 0.5;
    v = std::clamp(v, -2147483648.0, 2147483647.0);
    return int32_t(v);
}

GeometryRequest makeGeometryRequest(const SliceParamValues& values, int32_t viewWidth, int32_t viewHeight) {
    GeometryRequest r;
    r.source = roundParam(values.slices);
    r.screen = roundParam(values.screen);
    r.sliceFrom = roundParam(values.sliceFrom);
    r.sliceTo = roundParam(values.sliceTo);
    r.nameFilter = values.nameFilter;
    r.gridColumns = roundParam(values.gridColumns);
    r.gridRows = roundParam(values.gridRows);
    r.gridGap = values.gridGap;
    r.viewWidth = viewWidth;
    r.viewHeight = viewHeight;
    return r;
}

std::string trimBlanks(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) {
        --end;
    }
    return text.substr(begin, end - begin);
}

void applyStyleShape(GeometryRequest& request, const StyleReachFactors& factors, const StyleShapeValues& v) {
    request.joinMode = v.joinBorders > 0.5f ? 2 : 0;
    request.cornerRadius = v.cornerRadius;
    float p =
        factors.period > 0.0f ? factors.period * v.size : std::max(0.45f * v.effectHeight, 3.0f * v.size);
    request.period = std::max(2.0f, v.detail * p);
    request.countMode = 0;
    float hw = std::max(0.6f, 0.16f * v.size * v.thickness);
    float g = v.glow > 0.001f ? v.glowSize : 0.0f;
    float effect = (0.35f * v.energy + 0.8f) * v.effectHeight * (0.8f * v.audioReact + 1.0f);
    request.reachInside = 4.0f * hw + v.inset + factors.perSize * v.size * std::max(1.0f, v.thickness) +
                          factors.perEffect * effect + factors.perCorner * v.cornerSize + 2.2f * g + 4.0f;
    request.reachOutside = 2.2f * g + 3.0f + hw;
}

} // namespace fx
