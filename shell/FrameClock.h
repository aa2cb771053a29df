// The instance's frame clock and beat follower: steps that survive pauses, a beat that follows the host.
#pragma once

#include <cstdint>

#include "shell/FrameContext.h"

namespace fx {

struct FrameClock {
    double lastTime = 0.0;  // monotonic reading of the previous frame, seconds; 0 means none
    double totalTime = 0.0; // running sum of the steps
    double beatPos = 0.0;   // current beat position
    float lastPhase = 0.0f; // host bar phase last taken
    double bars = 0.0;      // bar wraps counted
    bool phaseSeen = false; // the host's bar phase has moved at least once
    int64_t frameCounter = 0;
};

// Seconds from a monotonic clock. The frame flow reads one per frame; tests hand in their own.
using MonotonicClock = double (*)();

// The process's steady clock: nanoseconds since its epoch divided by 1e9.
double steadySeconds();

// Longest step a frame may take, and the gap after which a frame counts as the first after a pause.
constexpr double kMaxFrameStep = 0.1;
constexpr double kPauseGap = 0.6;

// Takes the reading `now` for this frame: fills dt, time, frameIndex and reset.
void advanceClock(FrameClock& clock, double now, FrameContext& ctx);

// The tempo used for a frame: the host's when it is finite and strictly between 1 and 1000, else 120.
float tempoFromHost(float hostBpm);

// Moves the beat by the host's bar phase, or by ctx.bpm and ctx.dt while the host has never moved it.
void advanceBeat(FrameClock& clock, float barPhase, FrameContext& ctx);

} // namespace fx
