// Shapes and requests shared by the geometry tests, the render tests and the benchmarks (bench/ includes
// this header too, so that a benchmark measures the shapes the tests check).
#pragma once

#include "geometry/OutlineGeometry.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fx::test {

// A slice outline from points given in composition pixels, y down, as the slice set stores them.
inline Slice compositionSlice(const std::vector<Vec2>& pts, const std::string& name = "slice",
                              bool isRect = false) {
    Slice s;
    s.name = name;
    s.screen = 1;
    s.isRect = isRect;
    for (Vec2 p : pts) {
        s.points.push_back(p.x);
        s.points.push_back(p.y);
    }
    return s;
}

// A slice outline from points given in output pixels with y up (the slice set stores y down).
inline Slice sliceFromPoints(std::vector<Vec2> pts, float viewHeight, const std::string& name = "slice",
                             bool isRect = false) {
    for (Vec2& p : pts) {
        p.y = viewHeight - p.y;
    }
    return compositionSlice(pts, name, isRect);
}

// A rectangle slice between (x0, y0) and (x1, y1) in composition pixels, its corners in the host's order.
inline Slice rectSlice(float x0, float y0, float x1, float y1, const std::string& name = "slice") {
    return compositionSlice({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, name, true);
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

// A circle of n points whose radius swings by `amplitude` px, `waves` times round: a wavy contour.
inline std::vector<Vec2> wavyPoints(float cx, float cy, float r, int n, float amplitude, float waves) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n), rr = r + amplitude * std::sin(waves * a);
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return pts;
}

inline Outline outline(Ring points) {
    Outline o;
    o.points = std::move(points);
    return o;
}

// A self-crossing quad (a bow-tie) count times, each copy step px to the right of the one before: with step
// 0 every crossing of every copy falls on the same points, the merge's worst case.
inline std::vector<Outline> bowTies(int count, float step) {
    std::vector<Outline> outlines;
    for (int i = 0; i < count; ++i) {
        const float dx = step * float(i);
        outlines.push_back(outline({{400 + dx, 200}, {1500 + dx, 900}, {1500 + dx, 200}, {400 + dx, 900}}));
    }
    return outlines;
}

// Polygons of twelve points each anywhere on a full-HD output: edges cross all over the frame.
inline std::vector<Outline> randomPolygons(int count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(0.0f, 1920.0f), y(0.0f, 1080.0f);
    std::vector<Outline> outlines;
    for (int i = 0; i < count; ++i) {
        Ring ring;
        for (int k = 0; k < 12; ++k) {
            ring.push_back({x(rng), y(rng)});
        }
        outlines.push_back(outline(ring));
    }
    return outlines;
}

// 32 x 32 touching rectangles over a full-HD output, leaving out those for which skip(row, column) says
// so, each given copies times in a row (as when the same slices sit on several screens).
template <typename Skip> std::vector<Outline> touchingGrid(Skip skip, int copies = 1) {
    std::vector<Outline> outlines;
    const float w = 1920.0f / 32.0f, h = 1080.0f / 32.0f;
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 32; ++c) {
            if (skip(r, c)) {
                continue;
            }
            const float x0 = float(c) * w, y0 = float(r) * h;
            for (int k = 0; k < copies; ++k) {
                outlines.push_back(outline({{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}}));
            }
        }
    }
    return outlines;
}

inline std::vector<Outline> fullGrid(int copies = 1) {
    return touchingGrid([](int, int) { return false; }, copies);
}

} // namespace fx::test
