// The constants of the 28 frame styles, read on the CPU side by the frame pass and the parameter table.
#pragma once

#include "geometry/GeometryRequest.h"

#include <cstdint>
#include <string>

namespace fx {

struct StyleInfo {
    const char* name;        // display name, an element of the "Style" option
    uint32_t slots[3];       // style colours, 0xRRGGBB
    int32_t gradientKind;    // 0 none, 1 hue rainbow, 2 three-slot gradient
    StyleReachFactors reach; // the pattern period and the depths between which the style's light lies
    int32_t markKind;        // default centre mark: 0 none, 1 ring
    float fillCost; // relative fragment cost, for the heavy-load guard: drawn by the program of every style
    float ownFillCost; // ... drawn by the style's own program, on the same scale (bench: BM_FramePassParts)
};

constexpr int kStyleCount = 28;
extern const StyleInfo kStyles[kStyleCount];

// The row of the style table for a "Style" value: rounded half away from zero, then bounded to the
// table. The value may be any option index the host sent, far past the last row included.
int styleIndexOf(float styleValue);

// The style names joined by "|": the element list of the "Style" option, built once.
const std::string& styleOptionText();

} // namespace fx
