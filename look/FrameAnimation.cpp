// The animation clocks of the frame pass.
#include "look/FrameAnimation.h"

#include <algorithm>
#include <cmath>

namespace fx {
namespace {

// Phases wrap well before float steps become visible.
constexpr float kPhaseWrap = 4096.0f;
constexpr float kEffectTimeWrap = 3600.0f;
constexpr float kColorPhaseWrap = 64.0f;

// Beats per pattern period for "BPM Sync" options 1 ("4 Beats") to 5 ("1/4 Beat").
constexpr double kBeatsPerPeriod[5] = {4.0, 2.0, 1.0, 0.5, 0.25};

} // namespace

void advanceClocks(AnimationState& s, const ClockParams& p, const FrameContext& frame) {
    const float dt = frame.dt;
    const int sync = p.bpmSync;
    if (sync <= 0) {
        // fmod keeps the sign, so a negative speed runs the phase from 0 down towards -4096.
        s.marchPhase = std::fmod(s.marchPhase + p.speed * dt, kPhaseWrap);
    } else {
        // Options above 5 use the last entry. With option 1, beat 6 gives 6 / 4 = 1.5 periods; the
        // phase follows the beat directly and accumulates nothing.
        const double division = kBeatsPerPeriod[std::min(sync, 5) - 1];
        const double sign = p.speed < 0.0f ? -1.0 : 1.0;
        s.marchPhase = static_cast<float>(std::fmod(frame.beat / division, double(kPhaseWrap)) * sign);
    }
    s.effectTime = std::fmod(s.effectTime + dt * p.animationSpeed, kEffectTimeWrap);
    // Adding one wrap first keeps the phase from going negative on backward steps: 0 - 0.1 + 64
    // gives 63.9.
    s.colorPhase = std::fmod(s.colorPhase + dt * p.colorSpeed + kColorPhaseWrap, kColorPhaseWrap);
    s.introClock = (frame.reset ? 0.0f : s.introClock) + dt;
}

float revealOf(float reveal, float introOnStart, float introTime, float introClock) {
    if (introOnStart > 0.5f) {
        // The floor of 0.1 s prevents a division by zero. With a 2 s intro at 0.5 s, a reveal of
        // 0.8 becomes 0.2.
        const float q = introClock / std::max(introTime, 0.1f);
        if (q < 1.0f) {
            return reveal * q;
        }
    }
    return reveal;
}

void holdSpectrum(AnimationState& s, const FrameContext& frame) {
    // Exponential in dt, so two half steps decay as much as one whole step.
    const float decay = std::exp(-7.0f * frame.dt);
    for (int i = 0; i < kSpectrumBands; ++i) {
        s.spectrumHold[i] = std::max(s.spectrumHold[i] * decay, frame.bands[i]);
    }
}

} // namespace fx
