// The sizes the frame pass, the centre marks and the geometry's reaches all derive from the shape values.
#pragma once

#include <algorithm>

namespace fx {

// Tube half width, px: 0.16 x "Size" x "Thickness", never thinner than 0.6 px.
inline float tubeHalfWidth(float size, float thickness) {
    return std::max(0.6f, 0.16f * size * thickness);
}

// How far the glow reaches, px: "Glow Size" while "Glow" is on, else 0.
inline float glowReach(float glow, float glowSize) {
    return glow > 0.001f ? glowSize : 0.0f;
}

// The glow's Gaussian sigma, px, for a glow reach.
inline float glowSigma(float reach) {
    return std::max(0.7f * reach, 0.5f);
}

} // namespace fx
