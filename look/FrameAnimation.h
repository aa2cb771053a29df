// The frame pass's animation: march, effect and colour clocks, the intro clock, the reveal and the decaying
// peaks of the spectrum bands. Plain values in, plain values out.
#pragma once

#include "look/FrameContext.h"

namespace fx {

// Lives as long as the instance; all zero at first.
struct AnimationState {
    float marchPhase = 0.0f; // pattern phase, periods
    float effectTime = 0.0f; // effect clock, s, wraps at 3600
    float colorPhase = 0.0f; // colour cycle phase, wraps at 64
    float introClock = 0.0f; // s since the last restart of the frame clock
    float spectrumHold[kSpectrumBands] = {};
};

// The parameter values the clocks follow.
struct ClockParams {
    float speed = 0.0f;          // "Speed", periods per second (its sign alone counts under "BPM Sync")
    int32_t bpmSync = 0;         // "BPM Sync": 0 free, 1 to 5 locked to 4, 2, 1, 1/2 or 1/4 beats a period
    float animationSpeed = 1.0f; // "Animation Speed"
    float colorSpeed = 0.0f;     // "Color Speed"
};

// Advances every clock by the frame's step (render thread, once per frame that reaches the clocks).
void advanceClocks(AnimationState& state, const ClockParams& params, const FrameContext& frame);

// The reveal of this frame: "Reveal", scaled up from 0 over "Intro Time" after a restart when "Intro On
// Start" is on.
float revealOf(float reveal, float introOnStart, float introTime, float introClock);

// Each band's held peak decays with exp(-7 dt) and never falls below the band's level.
void holdSpectrum(AnimationState& state, const FrameContext& frame);

} // namespace fx
