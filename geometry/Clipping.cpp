// Outline merging with Clipper 6.4 on integer coordinates of 1/100 px.
#include "geometry/Clipping.h"

#include "geometry/OutlineLayout.h"

#include <clipper.hpp>

#include <cmath>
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

Ring toRing(const ClipperLib::Path& path) {
    Ring ring;
    ring.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) {
        ring.push_back({float(double(p.X) / kScale), float(double(p.Y) / kScale)});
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

    std::vector<const ClipperLib::PolyNode*> stack(tree.Childs.begin(), tree.Childs.end());
    while (!stack.empty() && units.size() < maxUnits) {
        const ClipperLib::PolyNode* node = stack.back();
        stack.pop_back();
        UnitRings unit;
        unit.push_back(toRing(node->Contour));
        for (const ClipperLib::PolyNode* hole : node->Childs) {
            unit.push_back(toRing(hole->Contour));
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
