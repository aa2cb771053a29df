// Distances to primitives.
#include "geometry/Primitives.h"

#include <algorithm>
#include <cmath>

namespace fx {

float primitiveDistance(const OutlinePrimitive& p, Vec2 c) {
    if (p.isArc) {
        const Vec2 v = c - p.centre;
        if (p.sign * cross(p.a - p.centre, v) >= 0.0f && p.sign * cross(v, p.b - p.centre) >= 0.0f) {
            return std::fabs(length(v) - p.radius);
        }
        return std::min(length(c - p.a), length(c - p.b));
    }
    const Vec2 ab = p.b - p.a;
    const float l2 = std::max(dot(ab, ab), 1e-8f);
    const float t = std::clamp(dot(c - p.a, ab) / l2, 0.0f, 1.0f);
    return length(c - (p.a + ab * t));
}

} // namespace fx
