// Pattern counts per visual side and the edge texture's texels.
#include "geometry/EdgeTexture.h"
#include "geometry/VisualSides.h"

#include <algorithm>
#include <cmath>

namespace fx {
namespace {

constexpr int kPrimitivesPerRow = kEdgeTexWidth / kEdgeTexels;
// Sides shorter than this (px) get no period.
constexpr float kMinSideLength = 0.001f;
// A period never shrinks below this (px), whatever the styles ask for.
constexpr double kMinPeriod = 0.5;
// Polygon sides shorter than this share of a period (px, within the bounds below) fold into the visual side
// they belong to: a viewer sees the corner or the curve they make, not them.
constexpr double kFoldPerPeriod = 0.25;
constexpr double kMinFold = 2.0;
constexpr double kMaxFold = 12.0;

// Writes the four fields of texel `slot` of a primitive whose texels start at t.
// A neighbour slot as the texture holds it: the index and the gap code (rounded down, so a lower bound
// still); -1 for an empty slot.
float neighbourEntry(int32_t index, float gap) {
    if (index < 0) {
        return -1.0f;
    }
    const float code = std::min(std::floor(std::max(gap, 0.0f) * float(kNeighbourGapPerPx)),
                                float(kNeighbourGapSteps - 1));
    return float(index) * float(kNeighbourGapSteps) + code;
}

void put(float* t, int slot, float x, float y, float z, float w) {
    float* texel = t + 4 * slot;
    texel[0] = x;
    texel[1] = y;
    texel[2] = z;
    texel[3] = w;
}

} // namespace

EdgeTexture buildEdgeTexture(const UnitTables& units, const EdgeTables& edges, float period) {
    const double p = std::max(double(period), kMinPeriod);
    const VisualSides sides = groupVisualSides(units, float(std::clamp(kFoldPerPeriod * p, kMinFold, kMaxFold)));
    EdgeTexture tex;
    std::vector<std::vector<double>> density(sides.ringSides.size());
    tex.ringTotal.resize(sides.ringSides.size());
    for (size_t r = 0; r < sides.ringSides.size(); ++r) {
        double total = 0.0;
        for (float length : sides.ringSides[r]) {
            const double periods = length > kMinSideLength ? std::floor(double(length) / p + 0.5) : 0.0;
            density[r].push_back(periods > 0.0 ? periods / double(length) : 0.0);
            total += periods;
        }
        tex.ringTotal[r] = float(std::max(1.0, std::floor(total + 0.5)));
    }

    const std::vector<OutlinePrimitive>& prims = units.primitives;
    const size_t count = prims.size();
    tex.patternStart.resize(count);
    tex.patternCount.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const OutlinePrimitive& prim = prims[k];
        const size_t ring = size_t(units.primitiveRing[k]);
        tex.patternCount[k] = float(density[ring][size_t(sides.side[k])] * double(prim.length));
        tex.patternStart[k] =
            int32_t(k) == prim.ringFirst ? 0.0f : tex.patternStart[k - 1] + tex.patternCount[k - 1];
    }

    tex.rows =
        std::min(kEdgeTexHeight, std::max(1, int((count + kPrimitivesPerRow - 1) / kPrimitivesPerRow)));
    tex.texels.assign(size_t(tex.rows) * kEdgeTexWidth * 4, 0.0f);
    for (size_t k = 0; k < count; ++k) {
        const OutlinePrimitive& prim = prims[k];
        const size_t ring = size_t(units.primitiveRing[k]);
        float* t = &tex.texels[k * kEdgeTexels * 4];
        put(t, kEdgeEnds, prim.a.x, prim.a.y, prim.b.x, prim.b.y);
        put(t, kEdgeCounts, prim.along, prim.length, tex.patternStart[k], tex.patternCount[k]);
        put(t, kEdgeLinks, float(prim.prev), float(prim.next), float(sides.flags[k]),
            float(edges.neighbourCount[k]));
        put(t, kEdgeRing, prim.ringLength, tex.ringTotal[ring], float(sides.side[k]),
            float(sides.ringSides[ring].size()));
        if (prim.isArc) {
            put(t, kEdgeArc, prim.centre.x, prim.centre.y, prim.radius, prim.sign);
        } else {
            put(t, kEdgeArc, float(sides.linesAtStart[k].own), float(sides.linesAtStart[k].other), 0.0f,
                prim.sign);
        }
        put(t, kEdgeTrims, prim.tanStart, prim.tanEnd, float(sides.acrossStart[k]),
            float(sides.acrossEnd[k]));
        put(t, kEdgeSide, sides.offset[k], sides.sideLength[k], sides.tanStart[k], sides.tanEnd[k]);
        put(t, kEdgeBend, sides.bendBefore[k], sides.bendTotal[k], float(sides.linesAtEnd[k].own),
            float(sides.linesAtEnd[k].other));
        for (int m = 0; m < kMaxNeighbours; ++m) {
            const size_t slot = k * kMaxNeighbours + size_t(m);
            t[kEdgeNeighbours * 4 + m] = neighbourEntry(edges.neighbours[slot], edges.neighbourGaps[slot]);
        }
    }
    return tex;
}

} // namespace fx
