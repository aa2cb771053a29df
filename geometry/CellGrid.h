// Cell grids for units whose primitives are too crowded for kMaxNeighbours neighbours each.
#pragma once

#include "geometry/BuildStop.h"
#include "geometry/OwnerTables.h"
#include "geometry/Primitives.h"

namespace fx {

struct CellGridOptions {
    int threads = 0; // band threads for large grids; 0 = the hardware's count (at most 8 either way)
    BuildStop stop;  // raised: the second stage stops at its next unit or grid row, its tables to be dropped
};

// Lays square cells over the area the quads of primitives [first, end) cover and lists, per cell, every
// primitive that is nearest to some point of it; appends the grid to the tables, empties the primitives'
// neighbour lists and shrinks their quads to the cells each primitive can win. Declines (false, tables
// untouched) for an empty or degenerate unit or when the build would exceed 1048576 cells in all. A raised
// stop ends the bands at their next row; the call then gives false with the tables untouched.
//
// Threads: rows are cut into half-open bands [rows * t / T, rows * (t + 1) / T). Every band writes only its
// private output, merged in band order after the join, so the tables are the same for any T; the first band,
// on the calling thread, may append straight to the tables instead when they have room for the grid.
bool buildCellGrid(const std::vector<OutlinePrimitive>& prims, size_t first, size_t end, OwnerTables& tables,
                   const CellGridOptions& options);

} // namespace fx
