// Outline merging with Clipper 6.4 on integer coordinates of 1/100 px.
#include "geometry/Clipping.h"

#include "geometry/OutlineLayout.h"

#include <clipper.hpp>

#include <cmath>
#include <cstdint>
#include <exception>
#include <unordered_map>

namespace fx {
namespace {

constexpr double kScale = 100.0; // two decimals, as fine as the borders need to stay put
constexpr double kMiterLimit = 1000.0;

ClipperLib::Path toPath(const Ring& ring) {
    ClipperLib::Path path;
    path.reserve(ring.size());
    for (Vec2 p : ring) {
        path.push_back({ClipperLib::cInt(std::llround(double(p.x) * kScale)),
                        ClipperLib::cInt(std::llround(double(p.y) * kScale))});
    }
    return path;
}

// On the 1/100 px grid a slanted border drifts by up to a few hundredths of a pixel through the grow, the
// union and the shrink. Corners that come back within this distance of an outline corner take that corner's
// exact position again, so borders that did not merge stay exactly where they were.
constexpr float kSnap = 0.1f;

class CornerSnap {
public:
    explicit CornerSnap(const std::vector<Outline>& outlines) {
        for (const Outline& o : outlines) {
            for (Vec2 p : o.points) {
                cells_[key(cellOf(p.x), cellOf(p.y))].push_back(p);
            }
        }
    }

    Vec2 operator()(Vec2 p) const {
        const int64_t cx = cellOf(p.x), cy = cellOf(p.y);
        Vec2 best = p;
        float bestDistance = kSnap;
        for (int64_t dy = -1; dy <= 1; ++dy) {
            for (int64_t dx = -1; dx <= 1; ++dx) {
                const auto it = cells_.find(key(cx + dx, cy + dy));
                if (it == cells_.end()) {
                    continue;
                }
                for (Vec2 q : it->second) {
                    const float d = length(q - p);
                    if (d <= bestDistance) {
                        bestDistance = d;
                        best = q;
                    }
                }
            }
        }
        return best;
    }

private:
    static int64_t cellOf(float v) { return int64_t(std::floor(double(v) / double(kSnap))); }
    static uint64_t key(int64_t x, int64_t y) { return (uint64_t(x) * 0x9E3779B97F4A7C15ull) ^ uint64_t(y); }

    std::unordered_map<uint64_t, std::vector<Vec2>> cells_;
};

Ring toRing(const ClipperLib::Path& path, const CornerSnap& snap) {
    Ring ring;
    ring.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) {
        ring.push_back(snap({float(double(p.X) / kScale), float(double(p.Y) / kScale)}));
    }
    return ring;
}

ClipperLib::Paths offset(const ClipperLib::Paths& paths, double delta) {
    ClipperLib::ClipperOffset offsetter(kMiterLimit, 0.25);
    offsetter.AddPaths(paths, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    offsetter.Execute(out, delta * kScale);
    return out;
}

ClipperLib::Paths unite(const ClipperLib::Paths& paths) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

bool mergeUnchecked(const std::vector<Outline>& outlines, size_t maxUnits, std::vector<UnitRings>& units) {
    // Same turning sense for every outline, so that overlaps add up under the non-zero rule.
    ClipperLib::Paths oriented;
    oriented.reserve(outlines.size());
    for (const Outline& o : outlines) {
        oriented.push_back(toPath(o.points));
        if (o.points.size() >= 3 && signedArea(o.points) < 0.0) {
            ClipperLib::ReversePath(oriented.back());
        }
    }
    const ClipperLib::Paths grown = offset(oriented, 0.5);
    const ClipperLib::Paths united = unite(grown);
    const ClipperLib::Paths shrunk = offset(united, -0.5);

    ClipperLib::Clipper clipper;
    clipper.AddPaths(shrunk.empty() ? oriented : shrunk, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

    const CornerSnap snap(outlines);
    std::vector<const ClipperLib::PolyNode*> stack(tree.Childs.begin(), tree.Childs.end());
    while (!stack.empty() && units.size() < maxUnits) {
        const ClipperLib::PolyNode* node = stack.back();
        stack.pop_back();
        UnitRings unit;
        unit.push_back(toRing(node->Contour, snap));
        for (const ClipperLib::PolyNode* hole : node->Childs) {
            unit.push_back(toRing(hole->Contour, snap));
            stack.insert(stack.end(), hole->Childs.begin(), hole->Childs.end());
        }
        units.push_back(std::move(unit));
    }
    return !units.empty();
}

} // namespace

bool mergeOutlines(const std::vector<Outline>& outlines, size_t maxUnits, std::vector<UnitRings>& units) {
    units.clear();
    try {
        return mergeUnchecked(outlines, maxUnits, units);
    } catch (const std::exception&) {
        units.clear();
        return false;
    }
}

} // namespace fx
