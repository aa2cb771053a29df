// The constants of the frame styles, read on the CPU side by the frame plan, the geometry's reaches and
// the parameter table. Which styles there are, their numbers and names, is the style list look/Styles.def,
// which the frame shader's style constants and style dispatch are also written from.
#pragma once

#include <cstdint>
#include <string>

namespace fx {

// The style constants that size what the styles draw inside an outline: the deepest light lies at the inset
// plus the terms below, and the glow carries on past it for as long as it stays above the darkest level an
// output byte shows. The reach outside the outline is the same for every style.
struct StyleReachFactors {
    float period = 0.0f; // pattern period in units of "Size"; 0 = derived from "Effect Height" and "Size"
    float insideHalfWidths = 0.0f; // depth of the deepest light past the inset, in tube half widths
    float perSize = 0.0f;          // ... per "Size" unit
    float perEffect = 0.0f;        // ... per px of effect reach
    float perCorner = 0.0f;        // ... per "Corner Size" px
    float glowPeak = 1.0f;         // the largest sum of glow weights a pixel gathers from the style's shapes
};

struct StyleInfo {
    const char* name;        // display name, an element of the "Style" option
    uint32_t slots[3];       // style colours, 0xRRGGBB
    int32_t gradientKind;    // 0 none, 1 hue rainbow, 2 three-slot gradient
    StyleReachFactors reach; // the pattern period and the depths between which the style's light lies
    int32_t markKind;        // default centre mark: 0 none, 1 ring
    float fillCost; // relative fragment cost, for the heavy-load guard: drawn by the program of every style
    float ownFillCost; // ... drawn by the style's own program, on the same scale (bench: BM_FramePassParts)
};

// The style numbers, kStyle<CodeName>: the elements of the "Style" option, in the list's order.
enum StyleIndex : int32_t {
#define GLOWBOUND_STYLE(index, code, name, family, function) kStyle##code = index,
#include "look/Styles.def"
#undef GLOWBOUND_STYLE
};

constexpr int kStyleCount = 0
#define GLOWBOUND_STYLE(index, code, name, family, function) +1
#include "look/Styles.def"
#undef GLOWBOUND_STYLE
    ;

extern const StyleInfo kStyles[kStyleCount];

// The style names joined by "|": the element list of the "Style" option, built once.
const std::string& styleOptionText();

} // namespace fx
