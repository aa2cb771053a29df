// Outline merging with Clipper 6.4 on integer coordinates of 1/100 px.
#include "geometry/Clipping.h"

#include "geometry/OutlineLayout.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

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
                corners_.push_back({key(cellOf(p.x), cellOf(p.y)), p});
            }
        }
        std::sort(corners_.begin(), corners_.end(),
                  [](const Corner& a, const Corner& b) { return a.key < b.key; });
    }

    Vec2 operator()(Vec2 p) const {
        // Cells twice the snap distance wide: the four cells around the nearer cell corner hold every
        // outline corner within reach.
        const int64_t cx = cellOf(p.x - kSnap), cy = cellOf(p.y - kSnap);
        Vec2 best = p;
        float bestDistance = kSnap;
        for (int64_t dy = 0; dy <= 1; ++dy) {
            // Keys run row by row, so the two cells of a row are one stretch of the sorted corners.
            const uint64_t first = key(cx, cy + dy), last = key(cx + 1, cy + dy);
            auto it = std::lower_bound(corners_.begin(), corners_.end(), first,
                                       [](const Corner& c, uint64_t value) { return c.key < value; });
            for (; it != corners_.end() && it->key <= last; ++it) {
                const float d = length(it->point - p);
                if (d <= bestDistance) {
                    bestDistance = d;
                    best = it->point;
                }
            }
        }
        return best;
    }

private:
    struct Corner {
        uint64_t key;
        Vec2 point;
    };

    static int64_t cellOf(float v) {
        return int64_t(std::clamp(std::floor(double(v) / (2.0 * kSnap)), -1e9, 1e9));
    }
    static uint64_t key(int64_t x, int64_t y) {
        return (uint64_t(y + (int64_t(1) << 31)) << 32) | uint64_t(uint32_t(x + (int64_t(1) << 31)));
    }

    std::vector<Corner> corners_;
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
    // Clipper 6's offset unites what it made before it returns, so the grown outlines come back united and
    // the shrink can deliver the tree of outer rings and holes directly.
    const ClipperLib::Paths grown = offset(oriented, 0.5);
    ClipperLib::PolyTree tree;
    {
        ClipperLib::ClipperOffset shrink(kMiterLimit, 0.25);
        shrink.AddPaths(grown, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        shrink.Execute(tree, -0.5 * kScale);
    }
    if (tree.ChildCount() == 0) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(oriented, ClipperLib::ptSubject, true);
        clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }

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
