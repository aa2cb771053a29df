// The contact sheet: tiles in a grid on a dark ground, each with its style's name under it.
#pragma once

#include "LabelFont.h"
#include "host/Image.h"

#include <string>

namespace render_tool {

class ContactSheet {
public:
    ContactSheet(int32_t tileWidth, int32_t tileHeight, int columns, int count, LabelFont& font);

    // Puts tile `index` (premultiplied, shown over the ground) in its place, its label centred under it.
    void place(int index, const host::Image& tile, const std::string& label);
    const host::Image& image() const { return sheet_; }

    // Where tile `index` starts (its top left pixel).
    int32_t tileX(int index) const;
    int32_t tileY(int index) const;

private:
    int32_t tileWidth_, tileHeight_, labelHeight_;
    int columns_;
    LabelFont& font_;
    host::Image sheet_;
};

// The ground of the sheet and the colour of its labels.
constexpr uint8_t kSheetGround[3] = {16, 16, 20};
constexpr uint8_t kLabelColour[3] = {225, 225, 232};
constexpr int32_t kSheetGap = 8;

} // namespace render_tool
