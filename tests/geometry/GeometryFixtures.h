// Shapes and requests shared by the geometry tests.
#pragma once

#include "geometry/OutlineGeometry.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace fx::test {

// A slice outline from points given in output pixels with y up (the slice set stores y down).
inline Slice sliceFromPoints(const std::vector<Vec2>& pts, float viewHeight,
                             const std::string& name = "slice", bool isRect = false) {
    Slice s;
    s.name = name;
    s.screen = 1;
    s.isRect = isRect;
    for (Vec2 p : pts) {
        s.points.push_back(p.x);
        s.points.push_back(viewHeight - p.y);
    }
    return s;
}

inline std::vector<Vec2> rectPoints(float x0, float y0, float x1, float y1) {
    return {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}; // clockwise in y-up, as the host lays them out
}

inline std::shared_ptr<SliceSet> setOf(std::vector<Slice> slices, int32_t version = 1) {
    auto set = std::make_shared<SliceSet>();
    set->slices = std::move(slices);
    set->version = version;
    return set;
}

inline GeometryRequest viewRequest(int32_t w = 1920, int32_t h = 1080) {
    GeometryRequest r;
    r.viewWidth = w;
    r.viewHeight = h;
    r.reachInside = 40.0f;
    r.reachOutside = 20.0f;
    r.period = 30.0f;
    return r;
}

// A circle of n points, as a hand-drawn one: `wobble` px of deterministic jitter on its radius.
inline std::vector<Vec2> circlePoints(float cx, float cy, float r, int n, float wobble = 0.0f) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n);
        const float rr = r + wobble * std::sin(17.0f * float(i) + 0.3f * float(i * i % 7));
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return pts;
}

// A star of n points around (cx, cy) between radii r0 and r1: concave at every other point.
inline std::vector<Vec2> starPoints(float cx, float cy, float r0, float r1, int n, float phase = 0.0f) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        const float a = phase + 6.2831853f * float(i) / float(n);
        const float r = (i % 2 == 0) ? r1 : r0;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return pts;
}

} // namespace fx::test
