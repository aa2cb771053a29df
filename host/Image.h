// RGBA8 images for the headless host: test patterns, PNG files, and the frames read back from GL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Premultiplied RGBA8, rows from the top of the picture down (PNG order).
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* pixel(int32_t x, int32_t y) const {
        return rgba.data() +
               (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    }
};

// A picture in which every pixel differs from its neighbours and no channel is constant: a wrong
// offset, flip or scale in a copy shows at once. Alpha varies too, colour stays premultiplied.
Image testPattern(int32_t width, int32_t height);

// Reads any PNG as premultiplied RGBA8. False with `error` filled when it cannot.
bool readPng(const std::string& path, Image& image, std::string* error);

// Writes premultiplied RGBA8 as a PNG (straight alpha, as PNG wants). False with `error` filled.
bool writePng(const std::string& path, const Image& image, std::string* error);

} // namespace host
