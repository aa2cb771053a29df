// Shape-keeping reduction of an over-long closed outline to the point budget of a slice.
#pragma once

#include <cstddef>
#include <vector>

namespace fx {

// The closed ring (x0, y0, x1, y1, ..., joined from the last point back to the first) in at most maxPoints
// points. Points go one at a time, always the one whose removal moves the ring least (Visvalingam-Whyatt's
// order, ranked by distance instead of area, as bottom-up polyline simplification does), until maxPoints
// remain; then removals that move the ring by less than a thousandth of a pixel go on. Kept points stay
// exactly where they were and in their order, so the orientation, sharp corners and spike tips stay. A
// removal that would make the ring cross itself is put off while others are left. A ring of maxPoints points
// or fewer comes back unchanged. Deterministic; maxPoints below 3 counts as 3.
std::vector<float> simplifyRing(const std::vector<float>& ring, size_t maxPoints);

} // namespace fx
