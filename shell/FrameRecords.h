// The per-frame records of the passes, filled from the parameter values, the style table and the animation.
#pragma once

#include "render/FrameUniforms.h"
#include "look/StyleTable.h"
#include "shell/Color.h"
#include "shell/FrameAnimation.h"
#include "shell/FrameContext.h"
#include "shell/ParamStore.h"

namespace fx {

// The three colour slots and the gradient kind the frame shader paints with.
struct ColorSlots {
    float rgb[3][3] = {};
    int32_t gradientKind = 0;
};

// Colour mode 0 keeps the style's slots, 1 ("Color A") makes them (A, A, A), 2 ("Colors A+B") (A, B, mean);
// in modes 1 and 2 a style with a gradient runs the three-slot gradient. Other modes keep the style's slots
// (their palettes are computed in the shader).
ColorSlots colorSlotsOf(const StyleInfo& style, int32_t colorMode, const Rgba& colorA, const Rgba& colorB);

// The frame's values that several records share.
struct FrameValues {
    int32_t styleIndex = 0;
    int32_t colorMode = 0;  // "Colors", the option's element
    float halfWidth = 0.6f; // tube half width, px
    float glowReach = 0.0f; // "Glow Size" when "Glow" is on, else 0
    float glowSigma = 0.5f;
    float reveal = 1.0f;
};

FrameValues frameValuesOf(const ParamStore& params, int32_t styleIndex, float reveal);

// The clock parameters of the animation.
ClockParams clockParamsOf(const ParamStore& params);

// The reveal of this frame from "Reveal", "Intro On Start" and "Intro Time".
float revealOf(const ParamStore& params, const AnimationState& animation);

// Uniforms of the frame program.
FrameUniforms frameUniformsOf(const ParamStore& params, const FrameValues& values, const ColorSlots& slots,
                              const AnimationState& animation, const FrameContext& frame, float aa);

// The centre-mark kind for a "Center Mark" element: the element minus one (0 none, 1 ring, 2 crosshair,
// 3 square); its "Style" element takes the style's own kind.
int32_t markKindOf(int32_t centerMark, const StyleInfo& style);

// Uniforms of the centre-mark program. Colour mode 0 draws the style's second colour, 1 "Color A", any other
// "Color B".
MarkUniforms markUniformsOf(const ParamStore& params, const FrameValues& values, const StyleInfo& style,
                            int32_t kind, const FrameContext& frame, float aa);

} // namespace fx
