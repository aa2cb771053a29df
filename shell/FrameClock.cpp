// Frame clock and beat following.
#include "shell/FrameClock.h"

#include <chrono>
#include <cmath>

namespace fx {

double steadySeconds() {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<double>(ns.count()) / 1e9;
}

bool acceptableHostTime(double seconds) {
    return std::isfinite(seconds) && seconds >= 0.0 && seconds <= kMaxHostTime;
}

void forgetLastReading(FrameClock& clock) {
    clock.lastSource = ClockSource::None;
}

void advanceClock(FrameClock& clock, double now, FrameContext& ctx, ClockSource source) {
    double step = 0.0;
    bool reset = false;
    if (clock.lastSource == ClockSource::None) {
        reset = true; // the first frame: nothing to measure from
    } else if (clock.lastSource == source) {
        const double gap = now - clock.lastTime;
        if (gap > kPauseGap) {
            // A pause is reported once and adds no more than one full step.
            step = kMaxFrameStep;
            reset = true;
        } else {
            step = gap < 0.0 ? 0.0 : (gap > kMaxFrameStep ? kMaxFrameStep : gap);
        }
    }
    // Otherwise the reading is the first of another clock: it cannot be subtracted from the last one.
    clock.lastTime = now;
    clock.lastSource = source;
    ctx.frameIndex = clock.frameCounter++;
    clock.totalTime += step;
    ctx.time = clock.totalTime;
    ctx.dt = static_cast<float>(step);
    ctx.reset = reset;
}

float tempoFromHost(float hostBpm) {
    if (std::isfinite(hostBpm) && hostBpm > 1.0f && hostBpm < 1000.0f) {
        return hostBpm;
    }
    return 120.0f;
}

void advanceBeat(FrameClock& clock, float barPhase, FrameContext& ctx) {
    if (std::isfinite(barPhase) && std::fabs(barPhase - clock.lastPhase) > 1e-6f) {
        if (barPhase < clock.lastPhase - 0.5f) {
            clock.bars += 1.0;
        }
        clock.phaseSeen = true;
        clock.lastPhase = barPhase;
        clock.beatPos = (static_cast<double>(barPhase) + clock.bars) * 4.0;
    } else if (!clock.phaseSeen) {
        clock.beatPos += static_cast<double>(ctx.bpm) * static_cast<double>(ctx.dt) / 60.0;
    }
    // Once the host has shown a moving phase the beat only follows the host, and holds while it stands.
    ctx.beat = clock.beatPos;
}

} // namespace fx
