// Laying out the contact sheet.
#include "ContactSheet.h"

#include <algorithm>

namespace render_tool {

// Composes tiles and their labels into one opaque picture. The constructor fixes the grid, sizes
// the sheet for count tiles and paints the ground; place() then blends a tile into the cell that
// tileX and tileY give and writes its label beneath. Indices run from 0 to count - 1, row by row.
ContactSheet::ContactSheet(int32_t tileWidth, int32_t tileHeight, int columns, int count, LabelFont& font)
    : tileWidth_(tileWidth), tileHeight_(tileHeight), columns_(std::max(1, std::min(columns, count))),
      font_(font) {
    labelHeight_ = font.ascent() + font.descent() + 6;
    // Rounds up: 7 tiles in 3 columns need (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns_ - 1) / columns_;
    sheet_.width = columns_ * tileWidth_ + (columns_ + 1) * kSheetGap;
    sheet_.height = rows * (tileHeight_ + labelHeight_) + (rows + 1) * kSheetGap;
    sheet_.rgba.resize(size_t(sheet_.width) * size_t(sheet_.height) * 4);
    for (size_t i = 0; i < sheet_.rgba.size(); i += 4) {
        std::copy(kSheetGround, kSheetGround + 3, sheet_.rgba.begin() + std::ptrdiff_t(i));
        sheet_.rgba[i + 3] = 255;
    }
}

int32_t ContactSheet::tileX(int index) const {
    return kSheetGap + (index % columns_) * (tileWidth_ + kSheetGap);
}

int32_t ContactSheet::tileY(int index) const {
    return kSheetGap + (index / columns_) * (tileHeight_ + labelHeight_ + kSheetGap);
}

void ContactSheet::place(int index, const host::Image& tile, const std::string& label) {
    const int32_t x0 = tileX(index), y0 = tileY(index);
    // A larger tile is cropped to its cell; a smaller one leaves ground at the right and bottom.
    for (int32_t y = 0; y < std::min(tile.height, tileHeight_); ++y) {
        for (int32_t x = 0; x < std::min(tile.width, tileWidth_); ++x) {
            const uint8_t* src = tile.pixel(x, y);
            uint8_t* dst = sheet_.rgba.data() + (size_t(y0 + y) * size_t(sheet_.width) + size_t(x0 + x)) * 4;
            // Premultiplied over the opaque ground.
            for (int c = 0; c < 3; ++c)
                dst[c] = uint8_t(std::min(255, src[c] + (kSheetGround[c] * (255 - src[3]) + 127) / 255));
            dst[3] = 255;
        }
    }
    std::string text = label;
    // Shortens until the text fits with its dots, but keeps at least one character.
    while (text.size() > 1 && font_.width(text + "...") > tileWidth_)
        text.pop_back();
    if (text != label)
        text += "...";
    const int32_t x = x0 + (tileWidth_ - font_.width(text)) / 2;
    // Of the 6 spare pixels in the label height, 3 lie above the text and 3 below.
    font_.draw(sheet_, x, y0 + tileHeight_ + 3 + font_.ascent(), text, kLabelColour);
}

} // namespace render_tool
