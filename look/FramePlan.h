// The frame's plan: what one frame draws, worked out from the parameter values, the frame and the animation
// before any GL call. Pure: the same values, frame and animation always give the same plan.
#pragma once

#include <cstdint>

#include "look/Color.h"
#include "look/FrameAnimation.h"
#include "look/FrameContext.h"
#include "look/FrameUniforms.h"
#include "look/StyleTable.h"

namespace fx {

// The parameter values a frame's drawing reads, each rounded as its kind asks: options as their element,
// switches as on or off. The shell fills it from its parameter store once per frame.
struct FrameParams {
    int32_t style = 0;     // "Style", a row of the style table
    int32_t colorMode = 0; // "Colors": 0 the style's, 1 "Color A", 2 "Colors A+B", then the palettes
    Rgba colorA = {0.0f, 0.0f, 0.0f, 1.0f};
    Rgba colorB = {0.0f, 0.0f, 0.0f, 1.0f};
    float size = 10.0f;
    float thickness = 1.0f;
    float inset = 6.0f;
    float cornerSize = 60.0f;
    float effectHeight = 80.0f;
    float detail = 1.0f;
    bool joinBorders = false;
    float cornerRadius = 0.0f;
    float speed = 1.0f;
    int32_t bpmSync = 0;
    float animationSpeed = 1.0f;
    float energy = 1.0f;
    float flicker = 0.15f;
    float colorSpeed = 0.1f;
    float audioReact = 0.0f;
    float reveal = 1.0f;
    int32_t revealMode = 0;
    bool introOnStart = false;
    float introTime = 1.5f;
    int32_t centerMark = 0; // "Center Mark": 0 the style's, 1 none, 2 ring, 3 crosshair, 4 square
    float centerSize = 0.62f;
    float glow = 1.0f;
    float glowSize = 10.0f;
    float hotCore = 0.5f;
    float brightness = 1.0f;
    float fxOpacity = 1.0f;
    bool frameOnly = false;
    float sourceMix = 1.0f;
};

// The three colour slots and the gradient kind the frame shader paints with.
struct ColorSlots {
    float rgb[3][3] = {};
    int32_t gradientKind = 0;
};

// Colour mode 0 keeps the style's slots, 1 ("Color A") makes them (A, A, A), 2 ("Colors A+B") (A, B, mean);
// in modes 1 and 2 a style with a gradient runs the three-slot gradient. Other modes keep the style's slots
// (their palettes are computed in the shader).
ColorSlots colorSlotsOf(const StyleInfo& style, int32_t colorMode, const Rgba& colorA, const Rgba& colorB);

// The centre-mark kind (0 none, 1 ring, 2 crosshair, 3 square) for a "Center Mark" element: "Style" takes the
// style's own kind, the others are their element minus one.
int32_t markKindOf(int32_t centerMark, const StyleInfo& style);

// The reveal of this frame from "Reveal", "Intro On Start" and "Intro Time".
float revealOf(const FrameParams& values, const AnimationState& animation);

// The clock parameters of the animation.
ClockParams clockParamsOf(const FrameParams& values);

// Render thread, once per frame: advances the clocks, then holds the spectrum's peaks when the frames show.
void advanceAnimation(AnimationState& animation, const FrameParams& values, const FrameContext& frame);

// Everything one frame draws.
struct FramePlan {
    int32_t styleIndex = 0;
    // The source layer: the input at `sourceMix`, or transparent under "Frame Only" or without an input.
    bool sourceShown = false;
    float sourceMix = 1.0f;
    // The frame layer; nothing of it is drawn below a visible reveal.
    bool frameShown = false;
    float reveal = 0.0f;
    float fillCost = 0.0f;    // the style's fragment cost drawn by the program of every style
    float ownFillCost = 0.0f; // ... by the style's own program
    FrameUniforms frame;      // the frame pass; "uAA" is the frame layer's, set when it is chosen
    // The centre marks, drawn when markKind is above 0 (and there are outline boxes).
    int32_t markKind = 0;
    MarkUniforms marks; // "uAA" as the frame pass's
};

// The plan of one frame from the frame's values, after the animation has been advanced for it.
FramePlan planFrame(const FrameParams& values, const FrameContext& frame, const AnimationState& animation);

} // namespace fx
