// Distances to primitives.
#include "geometry/Primitives.h"

#include <algorithm>
#include <cmath>

namespace fx {

float primitiveDistance(const OutlinePrimitive& p, Vec2 c) {
    if (p.isArc) {
        const Vec2 v = c - p.centre;
        // Multiplying by sign lets both tests serve left and right turns; they bound the arc's
        // wedge only while its sweep is below half a turn.
        if (p.sign * cross(p.a - p.centre, v) >= 0.0f && p.sign * cross(v, p.b - p.centre) >= 0.0f) {
            return std::fabs(length(v) - p.radius);
        }
        // Outside the wedge the nearest arc point is an end.
        return std::min(length(c - p.a), length(c - p.b));
    }
    const Vec2 ab = p.b - p.a;
    return chordDistance(p.a, ab, chordLengthSquared(ab), c);
}

} // namespace fx
