// PNG files through libpng's simplified interface.
#include "host/Image.h"

#include <png.h>

namespace host {

// Converts between PNG files, which hold straight alpha, and the premultiplied pixels of Image.
// Reading works in a local buffer and fills the caller's image last, so a failed read leaves it as
// it was. Writing divides a copy.
bool readPng(const std::string& path, Image& image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        *error = path + ": " + png.message;
        return false;
    }
    // Set before the buffer is sized, because PNG_IMAGE_SIZE depends on the format.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
        *error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    for (size_t i = 0; i < pixels.size(); i += 4) {
        unsigned a = pixels[i + 3];
        for (size_t c = 0; c < 3; ++c) {
            // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
            pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * a + 127) / 255);
        }
    }
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    image.rgba = std::move(pixels);
    return true;
}

bool writePng(const std::string& path, const Image& image, std::string* error) {
    std::vector<uint8_t> straight = image.rgba;
    for (size_t i = 0; i < straight.size(); i += 4) {
        unsigned a = straight[i + 3];
        for (size_t c = 0; c < 3 && a > 0; ++c) {
            // Alpha 0 never gets here, as it cannot be divided by. 100 at alpha 128 gives 25564 /
            // 128 = 199, so a round trip may lose a step.
            unsigned v = (straight[i + c] * 255u + a / 2) / a;
            straight[i + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&png, path.c_str(), 0, straight.data(), 0, nullptr) == 0) {
        *error = path + ": " + png.message;
        return false;
    }
    return true;
}

} // namespace host
