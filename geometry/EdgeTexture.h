// Pattern counts and the 16 texels per primitive that the outline query reads.
#pragma once

#include "geometry/EdgeLayout.h"
#include "geometry/EdgeTables.h"

#include <cstdint>
#include <vector>

namespace fx {

constexpr int kEdgeTexHeight = 512; // rows: room for the 8192 primitives of kMaxPrimitives

struct EdgeTexture {
    std::vector<float> patternStart; // per primitive: periods from the ring's first primitive
    std::vector<float> patternCount; // per primitive: periods along it
    std::vector<float> ringTotal;    // per ring: whole number of periods, at least 1
    int32_t rows = 1;                // texture rows written, from the top of the texture
    std::vector<float> texels;       // rows x 256 RGBA texels
};

// Whole periods per side, spread evenly over the side's primitives; then the texel rows.
EdgeTexture buildEdgeTexture(const UnitTables& units, const EdgeTables& edges, float period);

} // namespace fx
