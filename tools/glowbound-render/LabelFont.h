// Text for the contact sheet's labels, drawn with FreeType from a DejaVu font.
#pragma once

#include "host/Image.h"

#include <string>

namespace render_tool {

class LabelFont {
public:
    LabelFont() = default;
    ~LabelFont();
    LabelFont(const LabelFont&) = delete;
    LabelFont& operator=(const LabelFont&) = delete;

    // Opens the first of the usual DejaVu Sans files that exists, at a height of pixelSize.
    bool open(int pixelSize, std::string& problem);
    // Width in pixels of a line of UTF-8 text.
    int32_t width(const std::string& text);
    // Draws a line with its baseline at y, starting at x, in an opaque colour blended by coverage.
    void draw(host::Image& image, int32_t x, int32_t y, const std::string& text, const uint8_t rgb[3]);
    int32_t ascent() const { return ascent_; }
    int32_t descent() const { return descent_; }

private:
    void* library_ = nullptr;
    void* face_ = nullptr;
    int32_t ascent_ = 0;
    int32_t descent_ = 0;
};

} // namespace render_tool
