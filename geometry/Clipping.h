// The polygon library calls behind "Join Borders", kept in one place.
#pragma once

#include "geometry/Outline.h"
#include "geometry/Primitives.h"

#include <vector>

namespace fx {

// Grows every outline by half a pixel, unites, shrinks back and unites into a tree: outlines that touch or
// lie at most 1 px apart become one shape. Gives each outer polygon with its holes (islands in holes become
// units of their own), at most maxUnits; false when the library fails or gives nothing.
bool mergeOutlines(const std::vector<Outline>& outlines, size_t maxUnits, std::vector<UnitRings>& units);

} // namespace fx
