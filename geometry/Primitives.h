// Units, rings and primitives: the shapes every later table is built from.
#pragma once

#include "geometry/GeometryRequest.h"
#include "geometry/Outline.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace fx {

constexpr int kMaxUnits = 1024;
constexpr int kMaxPrimitives = 8192;

// Ring 0 is the outer ring, the others its holes.
using UnitRings = std::vector<Ring>;

// One piece of a ring cut at its corners: a straight section or half of a corner arc.
struct PathSegment {
    Vec2 a;
    Vec2 b;
    int32_t side = 0; // corner number at which the side starts
    int32_t kind = 0; // 0 straight, 1 half of a corner arc
    Vec2 centre;
    float radius = 0.0f;
    float sign = 1.0f; // +1 left turn, -1 right turn; +1 for a straight section
};

enum PrimitiveFlags : int32_t {
    kStartConvex = 1,
    kEndConvex = 2,
    kPrevIsArc = 4,
    kNextIsArc = 8,
    kStartSoft = 16, // two straight sections join inside a visual side: drawn round, no corner feature
    kEndSoft = 32,
};

struct OutlinePrimitive {
    Vec2 a;
    Vec2 b;
    float length = 0.001f; // straight: |b - a|; arc: |sweep| x radius
    float along = 0.0f;    // px from the ring's first primitive
    int32_t side = 0;
    int32_t prev = 0; // same ring, closed around
    int32_t next = 0;
    int32_t flags = 0; // PrimitiveFlags
    int32_t unit = 0;
    float ringLength = 0.0f;
    int32_t ringFirst = 0;
    int32_t ringCount = 0;
    uint8_t isArc = 0;
    Vec2 centre;
    float radius = 0.0f;
    float sign = 1.0f;
    float bulge = 0.0f; // largest distance between an arc and its chord
    float tanStart = 0.0f;
    float tanEnd = 0.0f;
    float reachIn =
        0.0f; // how far inside the unit reaches from this primitive's line, plus the largest bulge
};

// Bounds and outer length of one unit, all zero when none of its rings was accepted.
struct OutlineUnit {
    float centreX = 0.0f;
    float centreY = 0.0f;
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    float outerLength = 0.0f;
};

struct UnitTables {
    std::vector<UnitRings> units;              // at most 1024
    std::vector<OutlinePrimitive> primitives;  // at most 8192; a unit's primitives are consecutive
    std::vector<std::vector<float>> ringSides; // per accepted ring: length of each side number
    std::vector<int32_t> primitiveRing;        // ring index of every primitive
    std::vector<OutlineUnit> unitRecords;      // one per unit
    std::vector<int32_t> boxUnit;              // unit of every outline box
    std::vector<float> unitTable;              // 1024 texels of (level, 0, 0, 0)
    bool anyArc = false;                       // some primitive is a corner arc
};

// Exact distance from c to the chord from a to a + ab; l2 = max(|ab|^2, 1e-8). Straight sections are measured
// this way everywhere, so that every caller gets the same rounding.
inline float chordDistance(Vec2 a, Vec2 ab, float l2, Vec2 c) {
    const float t = std::clamp(dot(c - a, ab) / l2, 0.0f, 1.0f);
    return length(c - (a + ab * t));
}

inline float chordLengthSquared(Vec2 ab) {
    return std::max(dot(ab, ab), 1e-8f);
}

// Exact distance from c to the primitive (straight section or corner arc).
float primitiveDistance(const OutlinePrimitive& p, Vec2 c);

// Cuts one ring (three points or more) into straight sections and, when radius > 0, corner half-arcs.
std::vector<PathSegment> roundCorners(const Ring& ring, float radius);

// Groups the outlines into units (merged when the request joins borders) and cuts them into primitives.
UnitTables buildUnits(const GeometryRequest& request, const std::vector<Outline>& outlines,
                      const std::vector<OutlineBox>& boxes);

// The units as they stand before cleaning: merged ones ordered left to right, else one per outline.
std::vector<UnitRings> formUnits(int32_t joinMode, const std::vector<Outline>& outlines);

} // namespace fx
