// Drawing the moving test card.
#include "TestCard.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace render_tool {
namespace {

// Paints the test card in layers, later ones over earlier ones: bars and grey ramp with the light
// band added, then the grid, the ring and the moving dot. put() writes one opaque pixel and
// ignores positions outside the image, so the shapes can be drawn without clipping at the edges.
// The picture depends only on size and time, and no state is kept between calls.
void put(host::Image& image, int32_t x, int32_t y, const uint8_t rgb[3]) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return;
    uint8_t* p = image.rgba.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    p[0] = rgb[0];
    p[1] = rgb[1];
    p[2] = rgb[2];
    p[3] = 255;
}

} // namespace

host::Image testCard(int32_t width, int32_t height, double seconds) {
    // Bars at 75 %: white, yellow, cyan, green, magenta, red, blue.
    static const uint8_t kBars[7][3] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                        {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};
    static const uint8_t kWhite[3] = {255, 255, 255};
    static const uint8_t kGrid[3] = {96, 96, 96};
    host::Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(size_t(width) * size_t(height) * 4, 255);
    // The bars take the upper two thirds of the rows and the ramp the rest: 240 and 120 of 360.
    const int32_t barsBottom = height * 2 / 3;
    const double pi = 3.14159265358979323846;
    // A soft light band sweeping across every 4 seconds.
    const double sweep = std::fmod(seconds / 4.0, 1.0) * (width + width / 4) - width / 8;
    // The band's brightness depends on the column alone, so it is worked out once per column. At
    // width 640 its centre runs from -80 to 720, so it has faded to almost nothing at the edge
    // when it jumps back to the start.
    std::vector<double> band(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x)
        band[size_t(x)] = 110.0 * std::exp(-std::pow((x - sweep) / (width / 24.0 + 1.0), 2.0));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t rgb[3];
            if (y < barsBottom) {
                // At width 640, column 91 gives 637 / 640 = 0 and column 92 gives 644 / 640 = 1,
                // the second bar.
                const uint8_t* bar = kBars[std::min(6, x * 7 / std::max(1, width))];
                std::copy(bar, bar + 3, rgb);
            } else {
                // Dividing by width - 1 makes the last column exactly 255; the max keeps a width
                // of 1 from dividing by zero.
                const auto grey = uint8_t(std::clamp(x * 255 / std::max(1, width - 1), 0, 255));
                rgb[0] = rgb[1] = rgb[2] = grey;
            }
            // Capped before the conversion, since a bar's 191 plus the band's peak of 110 is 301,
            // more than a byte holds.
            for (uint8_t& c : rgb)
                c = uint8_t(std::min(255.0, c + band[size_t(x)]));
            put(image, x, y, rgb);
        }
    }
    // Framing grid: eight cells across and down.
    for (int k = 1; k < 8; ++k) {
        // k runs from 1 to 7, so only inner lines are drawn: at width 640 they stand at 80, 160
        // and so on to 560.
        const int32_t gx = width * k / 8, gy = height * k / 8;
        for (int32_t y = 0; y < height; ++y)
            put(image, gx, y, kGrid);
        for (int32_t x = 0; x < width; ++x)
            put(image, x, gy, kGrid);
    }
    // A ring in the middle with a dot going round it once every 2 seconds.
    const double cx = width / 2.0, cy = height / 2.0, r = std::min(width, height) / 4.0;
    // About two steps per pixel of circumference, so the ring has no gaps; the 8 keeps a few
    // points for tiny images. A radius of 90 gives 565 * 2 + 8 = 1138 steps.
    const int32_t steps = int32_t(2.0 * pi * r) * 2 + 8;
    for (int32_t i = 0; i < steps; ++i) {
        const double a = 2.0 * pi * i / steps;
        put(image, int32_t(std::lround(cx + r * std::cos(a))), int32_t(std::lround(cy + r * std::sin(a))),
            kWhite);
    }
    // The dot starts right of the centre. The minus in dy sends it towards lower rows first, so at
    // 0.5 s it stands at cy - r.
    const double a = 2.0 * pi * seconds / 2.0;
    const double dx = cx + r * std::cos(a), dy = cy - r * std::sin(a), dotR = std::max(2.0, r / 8.0);
    for (int32_t y = int32_t(dy - dotR); y <= int32_t(dy + dotR); ++y)
        for (int32_t x = int32_t(dx - dotR); x <= int32_t(dx + dotR); ++x)
            if ((x - dx) * (x - dx) + (y - dy) * (y - dy) <= dotR * dotR)
                put(image, x, y, kWhite);
    return image;
}

} // namespace render_tool
