// Test patterns and PNG files (libpng's simplified interface).
#include "host/Image.h"

#include <png.h>

namespace host {

Image testPattern(int32_t width, int32_t height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = image.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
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

bool readPng(const std::string& path, Image& image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        *error = path + ": " + png.message;
        return false;
    }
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
