// Conversions between red-green-blue and the host's hue-saturation-brightness colour parameters.
#pragma once

namespace fx {

struct Rgba {
    float r, g, b, a;
};

struct Hsv {
    float h, s, v;
};

// Each channel 0..1. Red wins ties for the largest channel, then green.
Hsv rgbToHsv(float r, float g, float b);
Rgba hsvaToRgba(float h, float s, float v, float a);

} // namespace fx
