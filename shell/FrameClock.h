// The instance's frame clock and beat follower: steps that survive pauses, a beat that follows the host.
#pragma once

#include <cstdint>

#include "look/FrameContext.h"

namespace fx {

// Where a frame's clock reading comes from: the process's monotonic clock, or the time the host sent.
enum class ClockSource : int32_t { None = 0, Monotonic = 1, Host = 2 };

struct FrameClock {
    double lastTime = 0.0;                      // reading of the previous frame, seconds
    ClockSource lastSource = ClockSource::None; // where it came from; None: no previous frame to measure from
    double totalTime = 0.0;                     // running sum of the steps
    double beatPos = 0.0;                       // current beat position
    float lastPhase = 0.0f;                     // host bar phase last taken
    double bars = 0.0;                          // bar wraps counted
    bool phaseSeen = false;                     // the host's bar phase has moved at least once
    int64_t frameCounter = 0;
};

// Seconds from a monotonic clock. The frame flow reads one per frame; tests hand in their own.
using MonotonicClock = double (*)();

// The process's steady clock: nanoseconds since its epoch divided by 1e9.
double steadySeconds();

// Longest step a frame may take, and the gap after which a frame counts as the first after a pause.
constexpr double kMaxFrameStep = 0.1;
constexpr double kPauseGap = 0.6;

// The host time the clock takes: finite, not negative and at most kMaxHostTime seconds (about 317 years,
// which still allows seconds since 1970 and keeps a step exact to the microsecond). Any other time a host
// sends is refused and leaves the clock as it was.
constexpr double kMaxHostTime = 1e10;
bool acceptableHostTime(double seconds);

// Takes the reading `now` from `source` for this frame: fills dt, time, frameIndex and reset. The first frame
// (no previous reading) is a reset with no step. A reading from another source than the previous frame's is
// on another scale: it measures no step either, and is no reset. Otherwise the gap to the previous reading is
// the step, clamped to 0..kMaxFrameStep; a gap over kPauseGap is a pause (one full step, and a reset), and a
// reading before the previous one (a host that restarts or seeks back) gives no step and no reset: the clock
// measures on from it, and time never runs backwards.
void advanceClock(FrameClock& clock, double now, FrameContext& ctx,
                  ClockSource source = ClockSource::Monotonic);

// Forgets the previous frame's reading, so that the next frame starts the clock afresh (a reset with no
// step) while time, beat and frame count go on.
void forgetLastReading(FrameClock& clock);

// The tempo used for a frame: the host's when it is finite and strictly between 1 and 1000, else 120.
float tempoFromHost(float hostBpm);

// Moves the beat by the host's bar phase, or by ctx.bpm and ctx.dt while the host has never moved it.
void advanceBeat(FrameClock& clock, float barPhase, FrameContext& ctx);

} // namespace fx
