// Visual sides: the sides a viewer sees on a ring, found from how the outline turns, not from its points.
#pragma once

#include "geometry/Primitives.h"

#include <cstdint>
#include <vector>

namespace fx {

// A join turns a visual corner when the outline turns by at least this much (rad) within the fold length
// around it: a right angle or an octagon's 45 degree corner does, the wobble of a hand-drawn curve does not.
constexpr float kVisualCornerTurn = 0.7f;

// A section at a sharp visual corner shorter than this (px) that turns softly into its side is a kink of the
// corner (a hand-drawn tip often ends in one): the side a viewer sees there runs along the next section.
constexpr float kCornerKink = 24.0f;

// The sections whose lines a viewer sees as a sharp visual corner's two sides, from one primitive's visual
// side: its own side's, then the other side's (ring indices); -1 where that corner is not sharp.
struct CornerLines {
    int32_t own = -1;
    int32_t other = -1;
};

// How a ring's primitives group into visual sides. A hand-drawn outline has many more polygon sides than a
// viewer sees: a curve drawn with 60 points is one smooth side, a corner cut by a side of 2 px is one corner.
// Patterns are fitted and corner features placed per visual side; the joins inside a visual side are drawn
// smooth (no mitre, no corner feature), the joins at a visual corner as corners.
struct VisualSides {
    std::vector<int32_t> side;     // per primitive: its visual side, numbered from the ring's first corner
    std::vector<int32_t> flags;    // per primitive: PrimitiveFlags, kStartSoft / kEndSoft set at the joins
                                   // of two straight sections inside a visual side
    std::vector<float> offset;     // per primitive: px from its visual side's start to its own start
    std::vector<float> sideLength; // per primitive: px of its visual side; 0 on the arcs of a rounded corner
    std::vector<float> tanStart;   // per primitive: mitre trim at its visual side's start corner
    std::vector<float> tanEnd;     // per primitive: mitre trim at its visual side's end corner
    std::vector<int32_t> acrossStart; // per primitive: the primitive across its visual side's start corner
                                      // (the last of the side before), -1 where that corner is not sharp
    std::vector<int32_t> acrossEnd;   // per primitive: the primitive across its visual side's end corner
                                      // (the first of the side after), -1 where that corner is not sharp
    std::vector<float> bendBefore; // per primitive: how much its visual side shortens per px of depth at the
                                   // soft joins before its start (tan(turn / 2) of both sections at each)
    std::vector<float> bendTotal;  // per primitive: the same over all the soft joins of its visual side
    std::vector<CornerLines> linesAtStart; // per primitive: at its visual side's start corner, the sections
                                           // at the corner, or past at most two kinks (kCornerKink)
    std::vector<CornerLines> linesAtEnd;   // per primitive: the same at its visual side's end corner
    std::vector<std::vector<float>> ringSides; // per ring: the length of each visual side
};

// Groups every ring's primitives into visual sides. Joins where the outline, seen over `foldLength` px on
// either side, turns by kVisualCornerTurn or more are corner candidates; the strongest candidate of a cluster
// becomes the corner. A ring without any corner (a circle, a blob) gets four corners a quarter of its
// length apart, the first at its point furthest towards the upper left, so that it reads like a rounded
// rectangle: corner styles draw their features there, patterns fit a whole number of periods per quarter.
// A polygon whose corners all turn by more than kVisualCornerTurn and whose sides are longer than the fold
// length keeps one visual side per polygon side, so rectangles draw exactly as their polygon says.
VisualSides groupVisualSides(const UnitTables& units, float foldLength);

} // namespace fx
