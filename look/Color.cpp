// Colour conversions for the colour parameters.
#include "look/Color.h"

#include <algorithm>
#include <cmath>

namespace fx {

// Hue is the position on a six-part colour wheel, scaled to 0..1. For (1, 0, 0.5) the red branch
// gives -0.5, a sixth of that is -0.083, and adding one turn yields 0.917.
Hsv rgbToHsv(float r, float g, float b) {
    const float M = std::max(r, std::max(g, b));
    const float m = std::min(r, std::min(g, b));
    const float d = M - m;
    Hsv out{0.0f, 0.0f, M};
    // Greys have no hue; leaving it 0 avoids dividing by a near-zero spread.
    if (d > 1e-6f) {
        float h;
        if (M == r)
            h = std::fmod((g - b) / d, 6.0f);
        else if (M == g)
            h = (b - r) / d + 2.0f;
        else
            h = (r - g) / d + 4.0f;
        h /= 6.0f;
        out.h = h < 0.0f ? h + 1.0f : h;
    }
    out.s = M > 1e-6f ? d / M : 0.0f;
    return out;
}

Rgba hsvaToRgba(float h, float s, float v, float a) {
    // Keeps only the fraction of h, so 1.25 and -0.75 both mean 0.25.
    const float x = (h - std::floor(h)) * 6.0f;
    const float k = std::floor(x);
    const float f = x - k;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    // A tiny negative h can round to a full 6.0 above; the remainder folds it back to sector 0.
    switch (static_cast<int>(k) % 6) {
    case 0:
        return {v, t, p, a};
    case 1:
        return {q, v, p, a};
    case 2:
        return {p, v, t, a};
    case 3:
        return {p, q, v, a};
    case 4:
        return {t, p, v, a};
    default:
        return {v, p, q, a};
    }
}

} // namespace fx
