// Cell grids for units whose primitives are too crowded for 32 neighbours each.
#pragma once

#include "geometry/EdgeTables.h"

namespace fx {

// Lays square cells over the area the quads of primitives [first, end) cover and lists, per cell, every
// primitive that is nearest to some point of it; appends the grid to the tables and shrinks the quads to the
// cells each primitive can win. Declines (false, tables untouched) for an empty or degenerate unit or when
// the build would exceed 1048576 cells.
//
// Threads: rows are cut into half-open bands [rows * t / T, rows * (t + 1) / T); every band writes only its
// private output, which is merged in band order after the join, so the tables are the same for any T.
bool buildCellGrid(const std::vector<OutlinePrimitive>& prims, size_t first, size_t end, EdgeTables& tables,
                   const CellGridOptions& options);

} // namespace fx
