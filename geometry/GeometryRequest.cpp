// Building the per-frame geometry request from plain parameter values.
#include "geometry/GeometryRequest.h"

#include "look/FrameSizes.h"
#include "look/ParamRounding.h"

#include <algorithm>
#include <cmath>

namespace fx {

bool operator==(const GeometryRequest& a, const GeometryRequest& b) {
    return a.source == b.source && a.screen == b.screen && a.sliceFrom == b.sliceFrom &&
           a.sliceTo == b.sliceTo && a.gridColumns == b.gridColumns && a.gridRows == b.gridRows &&
           a.gridGap == b.gridGap && a.joinMode == b.joinMode && a.cornerRadius == b.cornerRadius &&
           a.period == b.period && a.reachInside == b.reachInside &&
           a.reachOutside == b.reachOutside && a.viewWidth == b.viewWidth && a.viewHeight == b.viewHeight &&
           a.nameFilter == b.nameFilter;
}

GeometryRequest makeGeometryRequest(const SliceParamValues& values, int32_t viewWidth, int32_t viewHeight) {
    GeometryRequest r;
    r.source = values.slices;
    r.screen = values.screen;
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

namespace {

// An output byte rounds to nearest: light below half a step leaves the pixel dark.
constexpr float kDarkLevel = 0.5f / 255.0f;
// Past the modelled edge of the light: the antialiased rim of a shape (half a fragment, 1.25 px in the
// smallest frame layer) and the pixel grid.
constexpr float kReachMargin = 2.0f;

// How far past its source a glow exp(-x^2 / 2 sigma^2) x peak stays at or above the darkest level shown.
float glowTail(float sigma, float peak) {
    const float ratio = peak / kDarkLevel;
    return ratio > 1.0f ? sigma * std::sqrt(2.0f * std::log(ratio)) : 0.0f;
}

} // namespace

void applyStyleShape(GeometryRequest& request, const StyleReachFactors& factors, const StyleShapeValues& v) {
    request.joinMode = v.joinBorders > 0.5f ? 2 : 0;
    request.cornerRadius = v.cornerRadius;
    float p =
        factors.period > 0.0f ? factors.period * v.size : std::max(0.45f * v.effectHeight, 3.0f * v.size);
    request.period = std::max(2.0f, v.detail * p);
    const float hw = tubeHalfWidth(v.size, v.thickness);
    const float g = glowReach(v.glow, v.glowSize);
    const float effect = (0.35f * v.energy + 0.8f) * v.effectHeight * (0.8f * v.audioReact + 1.0f);
    // The glow as the frame composes it: sigma from "Glow Size", added to the colour at 0.55 x "Glow" x the
    // brightness (which the bass raises by up to 0.8 "Audio React"), to the alpha at 0.5 x "Glow".
    const float sigma = glowSigma(g);
    const float brightness = v.brightness * (0.8f * v.audioReact + 1.0f);
    const float peak = std::max(v.glow, 0.0f) * std::max(0.55f * brightness, 0.5f) * factors.glowPeak;
    const float tail = glowTail(sigma, peak);
    request.reachInside = v.inset + factors.insideHalfWidths * hw + factors.perSize * v.size +
                          factors.perEffect * effect + factors.perCorner * v.cornerSize + tail + kReachMargin;
    // Outside the outline: a half width and 2.2 glow sizes past 3 px, the same for every style.
    request.reachOutside = 2.2f * g + 3.0f + hw;
}

} // namespace fx
