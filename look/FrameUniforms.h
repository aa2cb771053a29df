// The plain per-frame records the passes draw from: uniform values of the frame and centre-mark programs,
// and the size of the frame layer. The frame plan fills them; the passes only upload them.
#pragma once

#include <cstdint>

namespace fx {

constexpr int kHeldBands = 32;

// Uniforms of the frame program, in the order they are set.
struct FrameUniforms {
    float aa = 1.0f;                 // uAA: render px per fragment
    float view[2] = {0.0f, 0.0f};    // uView: viewport width, height (the geometry's draw sets its own)
    float style[4] = {};             // uStyle: style index, colour mode, gradient kind, "Hot Core"
    float size[4] = {};              // uSz: "Size", "Thickness", "Inset", "Corner Size" (and uHw from them)
    float effect[4] = {};            // uFx: effect height px, "Energy", "Audio React", audio on
    float motion[4] = {};            // uMot: march phase, effect time, "Flicker", colour phase
    float reveal[4] = {};            // uRev: reveal, reveal mode, 0, 0
    float audio[4] = {};             // uAud: bass, mid, high, 0
    float spectrum[kHeldBands] = {}; // uSpec: held spectrum bands
    float slots[3][3] = {};          // uSC: the three colour slots, RGB
    float output[4] = {};            // uOut: "Glow", glow sigma, "Brightness", "FX Opacity"
    float direction = -1.0f;         // uDir: +1 when "Speed" is negative, else -1
};

// Uniforms of the centre-mark program, and the grow margin of the boxes.
struct MarkUniforms {
    float view[2] = {0.0f, 0.0f}; // uView
    float ring[4] = {};           // uRing: "Center Size", line half width px, mark kind, alpha
    float color[3] = {};          // uRingCol
    float output[4] = {};         // uOut: the frame program's values
    float hotCore = 0.0f;         // uHot
    float aa = 1.0f;              // uAA
    float grow = 0.0f;            // px added to every box's half size (2 x the glow reach)
};

// The frame layer of one frame: the host's output at full size, or a reduced layer under heavy load.
struct LayerScale {
    bool small = false;
    int32_t width = 0;  // reduced layer size; the viewport's when full size
    int32_t height = 0;
    float aa = 1.0f;    // render px per fragment
};

// Heavy-load guard: the weighted pixel count (cost) of the frames is kept at or under 20 million by drawing
// them into a smaller layer, in steps of 0.05 of the viewport and no smaller than 0.4 of it.
LayerScale chooseLayerScale(double cost, int32_t viewWidth, int32_t viewHeight);

} // namespace fx
