// The polygon library calls behind "Join Borders", kept in one place.
#pragma once

#include "geometry/Outline.h"
#include "geometry/Primitives.h"

#include <cstddef>
#include <vector>

namespace fx {

// Grows every outline by half a pixel, unites, shrinks back and unites into a tree: outlines that touch or
// lie at most 1 px apart become one shape. Gives each outer polygon with its holes (islands in holes become
// units of their own), at most maxUnits; false when the library fails or gives nothing.
// Declines (false) before the library runs when mergeWork passes kMergeWorkBudget: the library's time
// grows much faster than its input where crossings and borders pile up on each other, and it cannot be
// stopped once it runs.
bool mergeOutlines(const std::vector<Outline>& outlines, size_t maxUnits, std::vector<UnitRings>& units);

// What a merge of these outlines would cost: the pairs of edges of the grown outlines whose boxes overlap,
// a pair whose edges cross counting several times over. When every outline is convex, exact repeats of an
// earlier outline add nothing to the union and are left out, of the merge as of the count. Stops once
// past limit and then answers limit + 1, as it does when the count itself would take too long; so its own
// cost stays bounded too. Integer arithmetic on the merge's grid: the same answer on every machine.
size_t mergeWork(const std::vector<Outline>& outlines, size_t limit);

// The work past which a merge is declined. The worst input found at this work, copies of one self-crossing
// quad stacked on each other, merges in about 75 ms on a 2 GHz core; a full-HD wall of 32 x 32 touching
// slices counts 26 000.
constexpr size_t kMergeWorkBudget = 160000;

} // namespace fx
