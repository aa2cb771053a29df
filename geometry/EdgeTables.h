// Per-primitive quads, neighbour lists and cell grids: what the outline query needs to find a pixel's owner.
#pragma once

#include "geometry/Primitives.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace fx {

constexpr int kMaxNeighbours = 32;
constexpr int kGridTableFloats = 8 * kMaxUnits;
constexpr int kInstanceFloats = 12; // per primitive: iAB, iIdx, iExt

// A primitive's quad in its own frame: u along the chord from a, v along the chord's left normal (inside).
struct LocalBox {
    float umin = 0.0f;
    float umax = 0.0f;
    float vmin = 0.0f;
    float vmax = 0.0f;
};

struct EdgeTables {
    std::vector<LocalBox> boxes;         // one per primitive
    std::vector<int32_t> neighbours;     // 32 slots per primitive, nearest first, -1 beyond the count
    std::vector<int32_t> neighbourCount; // one per primitive
    std::vector<float> gridTable;        // 8 floats per unit
    std::vector<float> cells;            // (first entry, entry count) per cell
    std::vector<float> list;             // primitive indices
    int32_t gridUnits = 0;               // units that got a cell grid
    double quadArea = 0.0;               // px^2 of all quads
    std::vector<float> instances;        // 12 floats per primitive
};

struct CellGridOptions {
    int threads = 0; // band threads for large grids; 0 = the hardware's count (at most 8 either way)
};

// Reaches rounded up to the next power of 1.25, at least 2, so that small changes keep the tables.
float quantiseReach(float reach);

// How far the quad reaches beyond the start and the end of the chord.
std::pair<float, float> cornerExtents(const OutlinePrimitive& p, float inner, float outer);

// The quad a primitive starts with, before a cell grid shrinks it.
LocalBox initialBox(const OutlinePrimitive& p, const OutlineUnit& unit, float reachIn, float reachOut);

// Exact distance from c to the primitive (straight section or corner arc).
float primitiveDistance(const OutlinePrimitive& p, Vec2 c);

// Quads, neighbour lists, cell grids, instance records and quad area for the given reaches (A inside, B
// outside).
EdgeTables buildEdgeTables(const UnitTables& units, float reachIn, float reachOut,
                           const CellGridOptions& options = {});

} // namespace fx
