// The style constant table.
#include "look/StyleTable.h"

namespace fx {

namespace {

// The style list's numbers and display names, in its order.
struct ListedStyle {
    // Holds just the two list columns that can be checked against kStyles; the entry's code,
    // family and function are dropped by the macro below.
    int index;
    const char* name;
};
// The array takes its length from the list, and kStyleCount counts the same entries, so a loop up
// to kStyleCount stays inside it. It is constexpr so that the check below can read it while
// compiling.
constexpr ListedStyle kListed[] = {
#define GLOWBOUND_STYLE(index, code, name, family, function) {index, name},
#include "look/Styles.def"
#undef GLOWBOUND_STYLE
};

// A hand-written comparison, because std::strcmp cannot be used in a constant expression. Both
// pointers must be non-null and end in a zero byte.
constexpr bool sameText(const char* a, const char* b) {
    // Testing only a for its end is enough: if b ends first, its zero differs from the character
    // in a and the loop stops.
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    // Equal only when both texts ended together. "Fire" against "Fire" stops on two zeros and
    // gives true; "Tech" against "Target" stops at 'e' and 'a' and gives false, and so does a text
    // that is merely the start of the other.
    return *a == *b;
}

} // namespace

// The reach columns, measured on a large rectangle with every pixel's output byte and set a little above:
// period, inside half widths, per Size, per effect px, per Corner Size, glow peak.
// One style a row, in the order of the style list look/Styles.def (checked below).
// clang-format off
constexpr StyleInfo kStyles[kStyleCount] = {
    {"Dashed Neon", {0x22E8FF, 0x0090FF, 0xFFFFFF}, 0, {3.2f, 3.5f, 0.0f, 0.0f, 0.0f, 2.0f}, 0, 0.69f, 0.15f},
    {"Electric", {0xD8F0FF, 0x2A6BFF, 0x9FD8FF}, 0, {0.0f, 1.5f, 0.0f, 0.95f, 0.0f, 4.0f}, 0, 0.89f, 0.71f},
    {"Fire", {0xFF5A00, 0xFFC000, 0xD01000}, 0, {0.0f, 1.2f, 0.0f, 1.2f, 0.0f, 2.0f}, 0, 0.48f, 0.27f},
    {"Inferno", {0xFFA000, 0xFFE040, 0xFF3000}, 0, {0.0f, 1.2f, 0.0f, 1.5f, 0.0f, 2.0f}, 0, 0.52f, 0.31f},
    {"Plasma", {0xF0C8FF, 0x9A40FF, 0x4060FF}, 0, {0.0f, 1.5f, 0.0f, 1.1f, 0.0f, 4.0f}, 0, 1.0f, 0.65f},
    {"Neon Corners", {0x30FF60, 0xD8FF30, 0x30FFA0}, 0, {4.0f, 4.0f, 0.0f, 0.0f, 0.0f, 3.0f}, 0, 0.43f, 0.18f},
    {"Twin Line", {0xFF3CC8, 0xFF7A3C, 0xB040FF}, 0, {4.0f, 3.0f, 1.3f, 0.0f, 0.0f, 2.0f}, 0, 0.5f, 0.16f},
    {"Brackets", {0xFF2BD6, 0xB040FF, 0xFF80E0}, 0, {4.0f, 3.0f, 1.4f, 0.0f, 0.0f, 2.0f}, 0, 0.5f, 0.14f},
    {"HUD Notch", {0xE8F4FF, 0x7FD0FF, 0xFF3CAC}, 0, {4.0f, 3.0f, 1.5f, 0.0f, 0.5f, 2.0f}, 0, 0.48f, 0.15f},
    {"Hazard", {0xF0F0F0, 0x6A6A6A, 0x30D0FF}, 0, {4.0f, 11.5f, 0.0f, 0.0f, 0.0f, 2.0f}, 0, 0.51f, 0.3f},
    {"Tech", {0x22E8FF, 0xFF3CAC, 0x2A80FF}, 0, {4.0f, 3.0f, 1.5f, 0.0f, 0.4f, 2.0f}, 0, 0.53f, 0.25f},
    {"Chamfer Double", {0xFF9A00, 0xFFE040, 0xFF6A00}, 0, {4.0f, 3.0f, 1.3f, 0.0f, 0.55f, 2.0f}, 0, 0.52f, 0.2f},
    {"Circuit", {0xC040FF, 0xFF40C0, 0x6A6AFF}, 0, {3.0f, 3.0f, 3.4f, 0.0f, 0.25f, 3.0f}, 0, 0.73f, 0.3f},
    {"Gradient Brackets", {0xFFE000, 0x30FF80, 0x20D0FF}, 1, {4.0f, 4.5f, 0.0f, 0.0f, 0.0f, 2.0f}, 0, 0.48f, 0.15f},
    {"Marquee", {0xFFFFFF, 0xFF40C0, 0xFFD0F0}, 0, {1.6f, 4.5f, 1.9f, 0.0f, 0.0f, 3.0f}, 0, 0.77f, 0.48f},
    {"Sunset Glow", {0xFF2BD6, 0xFF8A00, 0x8A30FF}, 2, {4.0f, 5.0f, 0.0f, 0.0f, 0.0f, 3.0f}, 0, 0.5f, 0.31f},
    {"Ice Lightning", {0xE8FCFF, 0x20C8FF, 0x2060FF}, 0, {0.0f, 1.5f, 0.0f, 0.7f, 0.0f, 4.0f}, 0, 1.03f, 0.7f},
    {"Rainbow Fire", {0xFF3000, 0xFFD000, 0xFF0060}, 1, {0.0f, 1.2f, 0.0f, 1.3f, 0.0f, 2.0f}, 0, 0.56f, 0.28f},
    {"LED Segments", {0x2A8CFF, 0xA8ECFF, 0xFF2BD6}, 0, {3.0f, 6.0f, 0.0f, 0.0f, 0.0f, 8.0f}, 0, 0.66f, 0.43f},
    {"Equalizer", {0x22E8FF, 0xFF2BD6, 0x4060FF}, 0, {1.2f, 3.5f, 0.0f, 1.3f, 0.0f, 6.0f}, 0, 0.84f, 0.42f},
    {"Helix", {0x9A40FF, 0x3A8CFF, 0xFFFFFF}, 0, {6.0f, 3.0f, 1.8f, 0.0f, 0.0f, 4.0f}, 0, 0.59f, 0.36f},
    {"Liquid Wave", {0xFF8A00, 0xFF2BD6, 0x20C0FF}, 1, {5.0f, 4.5f, 1.4f, 0.0f, 0.0f, 2.0f}, 0, 0.55f, 0.17f},
    {"Cyber Corners", {0x40FF40, 0xE8FF20, 0x20FFA0}, 0, {4.0f, 2.5f, 1.8f, 0.0f, 0.45f, 3.0f}, 0, 0.58f, 0.27f},
    {"Octagon", {0x2A7AFF, 0x60C8FF, 0xFFFFFF}, 0, {4.0f, 2.5f, 1.2f, 0.0f, 0.6f, 2.0f}, 0, 0.41f, 0.22f},
    {"Target", {0x40FF50, 0xD030FF, 0x30FFB0}, 0, {4.0f, 4.0f, 0.0f, 0.0f, 0.0f, 2.0f}, 1, 0.47f, 0.17f},
    {"Pink Corners", {0xFFFFFF, 0xFF3CAC, 0xFFB0E0}, 0, {4.0f, 4.0f, 0.0f, 0.0f, 0.0f, 3.0f}, 0, 0.48f, 0.19f},
    {"Neon Stripes", {0x60FF20, 0xFFE020, 0xFF2BD6}, 0, {4.0f, 11.5f, 0.0f, 0.0f, 0.0f, 2.0f}, 0, 0.45f, 0.08f},
    {"Cyber HUD", {0x22E8FF, 0xFF2B9A, 0x2A80FF}, 0, {4.0f, 3.0f, 1.5f, 0.0f, 0.4f, 3.0f}, 0, 0.56f, 0.2f},
};
// clang-format on

// Every row is the style the list numbers so, and the list counts 0, 1, 2, ...
constexpr bool rowsFollowTheList() {
    // A row too few in kStyles leaves a null name at the end; reading it here is no constant
    // expression, so the build fails in that case too.
    for (int i = 0; i < kStyleCount; ++i) {
        // Both parts matter: the StyleIndex values come from the list's numbers while kStyles is
        // read by position. Numbers 0, 1, 3 fail at i = 2, and so do "Fire" and "Inferno" swapped
        // in the table.
        if (kListed[i].index != i || !sameText(kStyles[i].name, kListed[i].name)) {
            return false;
        }
    }
    return true;
}
static_assert(rowsFollowTheList(), "kStyles must hold the styles of look/Styles.def in its order");

const std::string& styleOptionText() {
    // Built on the first call, which the language makes thread-safe; later calls return the same
    // string, so the reference stays valid until static destruction at exit.
    static const std::string text = [] {
        std::string joined;
        for (int i = 0; i < kStyleCount; ++i) {
            // No bar before the first name, so the text starts "Dashed Neon|Electric|Fire" and has
            // no empty element at either end.
            if (i)
                joined += '|';
            // Row order makes an element's position its style number. A name containing '|' would
            // read as two elements and shift those after it.
            joined += kStyles[i].name;
        }
        return joined;
    }();
    return text;
}

} // namespace fx
