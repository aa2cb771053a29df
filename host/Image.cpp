// Test patterns.
#include "host/Image.h"

namespace host {

// Computes each pixel from its coordinates alone, so the same size gives the same bytes each time.
Image testPattern(int32_t width, int32_t height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = image.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
            // Alpha stays within 192..255: pixel (1, 0) gets 255 - 7 = 248, and its red 22 becomes
            // 22 * 248 / 255 = 21.
            auto a = static_cast<uint8_t>(255 - ((x * 7 + y * 3) % 64));
            auto premultiply = [a](int v) { return static_cast<uint8_t>((v % 256) * a / 255); };
            p[0] = premultiply(x * 5 + 17);
            p[1] = premultiply(y * 9 + 41);
            p[2] = premultiply((x ^ y) * 3);
            p[3] = a;
        }
    }
    return image;
}

} // namespace host
