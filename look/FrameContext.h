// The per-frame record the framework fills and hands to OnRender: input, viewport, clock, beat and audio.
#pragma once

#include <cstdint>

namespace fx {

constexpr int kSpectrumBands = 32;

struct FrameContext {
    uint32_t inputTexture = 0;          // GL name of the host's first input; 0 when none
    float maxUV[2] = {1.0f, 1.0f};      // image part of the input texture in texture coordinates
    uint32_t textureSize[2] = {0, 0};   // width and height of the first input's image
    int32_t viewport[4] = {0, 0, 0, 0}; // x, y, width, height when the frame began
    uint32_t hostFbo = 0;               // the host's output framebuffer
    double time = 0.0;                  // seconds, the running sum of every dt of the instance
    float dt = 0.0f;                    // seconds, this frame's step, 0..0.1
    double beat = 0.0;                  // beat position, four beats to the bar
    float bpm = 120.0f;                 // tempo used this frame
    bool reset = false;                 // first frame after GL initialisation or after a pause
    int64_t frameIndex = 0;             // frames of the instance that reached the clock before this one
    float bass = 0.0f;                  // audio levels, 0..1
    float mid = 0.0f;
    float high = 0.0f;
    float bands[kSpectrumBands] = {}; // 0..1, low to high
    bool audioActive = false;         // the spectrum was analysed this frame
};

} // namespace fx
