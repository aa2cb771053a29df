// The polygon library calls behind "Join Borders", kept in one place.
#pragma once

#include "geometry/Outline.h"
#include "geometry/Primitives.h"

#include <vector>

namespace fx {

// Grows every outline by half a pixel, unites, shrinks back and unites into a tree: outlines that touch or
// lie at most 1 px apart become one shape. Gives each outer polygon with its holes (islands in holes become
// units of their own), at most maxUnits; false when the library fails or gives nothing.
// Declines, before the library runs, when mergeWork of the outlines passes kMergeWorkBudget: the library's
// sweep has no bound on crossings that pile up in one place, and cannot be stopped once it runs.
bool mergeOutlines(const std::vector<Outline>& outlines, size_t maxUnits, std::vector<UnitRings>& units);

// What a merge of these outlines would cost, counted in pairs of border edges (each edge's box widened by
// half a pixel) whose boxes overlap; exact repeats of an earlier outline add nothing to a union and do not
// count. Stops counting once past limit and then answers limit + 1, as it does when the sweep itself would
// have to look at too many edge pairs; so its own cost stays bounded too. The same outlines give the same
// answer on every machine.
size_t mergeWork(const std::vector<Outline>& outlines, size_t limit);

// Past this many overlapping edge pairs a merge may take longer than a rebuild should wait.
constexpr size_t kMergeWorkBudget = 160000;

} // namespace fx
