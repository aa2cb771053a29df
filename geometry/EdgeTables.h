// The second stage: per-primitive quads, neighbour lists and cell grids (what the outline query needs to find
// a pixel's owner), with the instance records and the quad area.
#pragma once

#include "geometry/CellGrid.h"
#include "geometry/OwnerTables.h"
#include "geometry/Primitives.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace fx {

constexpr int kGridTableFloats = kGridRecordFloats * kMaxUnits;
constexpr int kInstanceFloats = 16; // per primitive: iAB, iIdx, iExt, iInner

struct EdgeTables : OwnerTables {
    double quadArea = 0.0;        // px^2 of all quads
    std::vector<float> instances; // kInstanceFloats per primitive
};

// Reaches rounded up to the next power of 1.25, at least 2, so that small changes keep the tables.
float quantiseReach(float reach);

// How far the quad reaches beyond the start and the end of the chord.
std::pair<float, float> cornerExtents(const OutlinePrimitive& p, float inner, float outer);

// The quad a primitive starts with, before a cell grid shrinks it.
LocalBox initialBox(const OutlinePrimitive& p, const OutlineUnit& unit, float reachIn, float reachOut);

// The quad of an arc drawn over the wedge its pixels lie in: between the radii through its ends, each moved
// `pad` px outwards, from `inward` px towards its centre (at most to the centre) to `outward` px away from
// its circle. Corners in the vertex shader's strip order: start inner, end inner, start outer, end outer.
// False for an arc whose sweep is too wide for a wedge to be smaller than its box.
bool arcWedge(const OutlinePrimitive& p, float inward, float outward, float pad, Vec2 corners[4]);

// Quads, neighbour lists, cell grids, instance records and quad area for the given quantised reaches inside
// and outside the outlines; reachOut is also every quad's reach outside. A raised stop ends the build at its
// next unit or grid row: the tables it gives then are incomplete, to be dropped.
EdgeTables buildEdgeTables(const UnitTables& units, float reachIn, float reachOut,
                           const CellGridOptions& options = {});

// The same tables, rebuilt in place: the arrays keep the room they have, so that rebuilding into the tables
// of an earlier build writes to memory already in use instead of fresh pages (a crowded build appends
// millions of cell entries).
void buildEdgeTables(const UnitTables& units, float reachIn, float reachOut, const CellGridOptions& options,
                     EdgeTables& tables);

} // namespace fx
