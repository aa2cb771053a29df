// Which primitives can own a pixel: per primitive its quad and its neighbour list, per crowded unit a cell
// grid.
#pragma once

#include <cstdint>
#include <vector>

namespace fx {

// A pixel's owner is found among at most this many neighbours per primitive; the shader's loop is bounded by
// it. A unit whose primitives have more candidates gets a cell grid instead.
constexpr int kMaxNeighbours = 32;
// Floats of a unit's grid record (two texels of the grid texture).
constexpr int kGridRecordFloats = 8;

// A primitive's quad in its own frame: u along the chord from a, v along the chord's left normal (inside).
struct LocalBox {
    float umin = 0.0f;
    float umax = 0.0f;
    float vmin = 0.0f;
    float vmax = 0.0f;
};

// What the neighbour search fills and a cell grid replaces for its unit. Primitive indices are indices into
// the whole primitive list; a grid record's first cell counts from the start of `cells`.
struct OwnerTables {
    std::vector<LocalBox> boxes;     // one per primitive
    std::vector<int32_t> neighbours; // kMaxNeighbours slots per primitive, nearest first, -1 beyond the count
    std::vector<float> neighbourGaps;    // beside each neighbour slot: a lower bound (px) of the distance between
                                         // the two primitives, the order of the list
    std::vector<int32_t> neighbourCount; // one per primitive; 0 for a primitive of a unit with a cell grid
    std::vector<float> gridTable; // kGridRecordFloats per unit; all zero for a unit without a cell grid
    std::vector<float> cells;     // (first entry, entry count) per cell
    std::vector<float> list;      // primitive indices
    int32_t gridUnits = 0;        // units that got a cell grid
};

} // namespace fx
