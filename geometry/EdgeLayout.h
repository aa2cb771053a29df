// The edge texture's layout as C++ constants, read from the same file the outline query's decoder reads.
#pragma once

#include "geometry/OwnerTables.h"
#include "geometry/Primitives.h"

namespace fx {

#include "geometry/EdgeLayout.glsl"

static_assert(kFlagStartConvex == kStartConvex && kFlagEndConvex == kEndConvex, "convexity flags");
static_assert(kFlagStartArc == kPrevIsArc && kFlagEndArc == kNextIsArc, "arc flags");
static_assert(kFlagStartSoft == kStartSoft && kFlagEndSoft == kEndSoft, "soft join flags");
static_assert(kEdgeBend + 1 == kEdgeOwnTexels && kEdgeEnds == 0, "the own texels come first");
static_assert(double(kMaxPrimitives) * kNeighbourGapSteps <= 16777216.0, "neighbour entries are exact floats");
static_assert(kEdgeNeighbours * 4 + kMaxNeighbours == kEdgeTexels * 4, "the neighbours fill the texels");

} // namespace fx
