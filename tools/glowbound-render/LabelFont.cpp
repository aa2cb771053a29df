// FreeType glyph rendering for labels.
#include "LabelFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>

namespace render_tool {
namespace {

// Measures and draws single lines of text through one FreeType face. open must succeed before
// width or draw is called, as both load glyphs from the face it keeps. Both walk the text with
// nextCodePoint and add up whole-pixel advances without kerning, so a measured width matches the
// distance the pen travels when drawing.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// Next code point of UTF-8 text; malformed bytes are taken one by one.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    const auto c = uint8_t(s[i++]);
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 following bytes. For C3 A9, C3
    // leaves 3, and 3 << 6 | 29 hex gives E9, an e with an acute accent.
    uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
    // Stops early at the end of the text or at a byte that is no continuation, which is left for
    // the next call.
    for (int k = 0; k < extra && i < s.size() && (uint8_t(s[i]) & 0xC0) == 0x80; ++k)
        cp = (cp << 6) | (uint8_t(s[i++]) & 0x3Fu);
    return cp;
}

} // namespace

LabelFont::~LabelFont() {
    // The face goes first: FT_Done_FreeType also frees the library's faces, so the other order
    // would release it twice.
    if (face_)
        FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_)
        FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool LabelFont::open(int pixelSize, std::string& problem) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        problem = "FreeType could not start";
        return false;
    }
    // Kept before the font search, so the destructor frees the library even when no font opens.
    library_ = library;
    for (const char* file : kFontFiles) {
        if (!std::ifstream(file))
            continue;
        FT_Face face = nullptr;
        if (FT_New_Face(library, file, 0, &face) != 0)
            continue;
        face_ = face;
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
        // FreeType's metrics are in 1/64 pixel, hence the shift by 6. Its descender is negative
        // below the baseline; the sign is turned so that descent_ counts downwards as a positive
        // number.
        ascent_ = int32_t(face->size->metrics.ascender >> 6);
        descent_ = int32_t(-face->size->metrics.descender >> 6);
        return true;
    }
    problem = std::string("no label font: install fonts-dejavu-core (") + kFontFiles[0] + ")";
    return false;
}

int32_t LabelFont::width(const std::string& text) {
    auto face = static_cast<FT_Face>(face_);
    int32_t pen = 0;
    for (size_t i = 0; i < text.size();) {
        if (FT_Load_Char(face, nextCodePoint(text, i), FT_LOAD_DEFAULT) == 0)
            pen += int32_t(face->glyph->advance.x >> 6);
    }
    return pen;
}

void LabelFont::draw(host::Image& image, int32_t x, int32_t y, const std::string& text,
                     const uint8_t rgb[3]) {
    auto face = static_cast<FT_Face>(face_);
    int32_t pen = x;
    for (size_t i = 0; i < text.size();) {
        if (FT_Load_Char(face, nextCodePoint(text, i), FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        for (uint32_t row = 0; row < bm.rows; ++row) {
            for (uint32_t col = 0; col < bm.width; ++col) {
                const int32_t px = pen + g->bitmap_left + int32_t(col);
                // bitmap_top counts upwards from the baseline while image rows count downwards, so
                // it is subtracted.
                const int32_t py = y - g->bitmap_top + int32_t(row);
                if (px < 0 || py < 0 || px >= image.width || py >= image.height)
                    continue;
                // Rows are pitch bytes apart, which may be more than the glyph's width.
                const unsigned cover = bm.buffer[size_t(row) * size_t(bm.pitch) + col];
                uint8_t* p = image.rgba.data() + (size_t(py) * size_t(image.width) + size_t(px)) * 4;
                // Adding 127 rounds to nearest: white over black at cover 128 gives 32767 / 255 =
                // 128.
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t((rgb[c] * cover + p[c] * (255 - cover) + 127) / 255);
                p[3] = uint8_t(cover + p[3] * (255 - cover) / 255);
            }
        }
        pen += int32_t(g->advance.x >> 6);
    }
}

} // namespace render_tool
