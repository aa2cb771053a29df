// The frame pass's CPU side: clocks, reveal, spectrum hold, colour slots, mark kinds and the heavy-load
// guard's layer size.
#include <cmath>

#include <gtest/gtest.h>

#include "look/FrameAnimation.h"
#include "look/FramePlan.h"
#include "look/FrameUniforms.h"
#include "look/StyleTable.h"

namespace fx {
namespace {

// Checks the CPU side of the look against numbers worked out by hand, without drawing. The clock
// and spectrum tests build one time step with frameAt, pass it to advanceClocks or holdSpectrum
// and read the result from an AnimationState that carries over between calls, so there the order
// of calls matters. Reveal, colour slots, mark kinds and layer size are read from the return
// values of single calls.
FrameContext frameAt(double beat, float dt, bool reset = false) {
    FrameContext f;
    f.beat = beat;
    f.dt = dt;
    f.reset = reset;
    return f;
}

struct SyncCase {
    const char* name;
    int32_t bpmSync;
    float speed;
    double beat;
    float expected;
};

// The phase is the beat divided by a period of 4, 2, 1 or 1/4 beats for bpmSync 1, 2, 3 and 5,
// with the sign of speed: 10 beats at 4 per period give 2.5. At 1030 beats the quarter-beat phase
// leaves 4120 - 4096 = 24.
const SyncCase kSync[] = {
    {"OneBeatBackwards", 3, -5.0f, 10.5, -10.5f},
    {"OneBeatForwardsSpeedOnlyGivesTheSign", 3, 0.1f, 10.5, 10.5f},
    {"FourBeats", 1, 1.0f, 10.0, 2.5f},
    {"TwoBeats", 2, 1.0f, 6.0, 3.0f},
    {"QuarterBeat", 5, 1.0f, 10.0, 40.0f},
    {"WrapsAt4096", 5, 1.0f, 1030.0, 24.0f}, // 4120 periods
};

TEST(FrameAnimation, BpmSyncLocksThePhaseToTheBeat) {
    for (const SyncCase& c : kSync) {
        AnimationState s;
        s.marchPhase = 123.0f; // the beat alone decides
        ClockParams p;
        p.bpmSync = c.bpmSync;
        p.speed = c.speed;
        advanceClocks(s, p, frameAt(c.beat, 1.0f / 60.0f));
        EXPECT_FLOAT_EQ(s.marchPhase, c.expected) << c.name;
    }
}

TEST(FrameAnimation, FreeClocksAdvanceAndWrap) {
    AnimationState s;
    ClockParams p;
    p.speed = -2.0f;
    p.animationSpeed = 0.5f;
    p.colorSpeed = -4.0f;
    // 600 steps of 1/60 s make 10 s: march -2 * 10 = -20, effect 0.5 * 10 = 5, colour -4 * 10 =
    // -40. Colour wraps into 0 to 64 even when it runs backwards, while march keeps its sign.
    // Rounding adds up over the steps, hence the tolerances below.
    for (int i = 0; i < 600; ++i) {
        advanceClocks(s, p, frameAt(0.0, 1.0f / 60.0f));
        ASSERT_GE(s.colorPhase, 0.0f);
        ASSERT_LT(s.colorPhase, 64.0f);
    }
    EXPECT_NEAR(s.marchPhase, -20.0f, 1e-3f) << "the remainder keeps the sign of the phase";
    EXPECT_NEAR(s.effectTime, 5.0f, 1e-3f);
    EXPECT_NEAR(s.colorPhase, 64.0f - 40.0f, 1e-2f);
    EXPECT_NEAR(s.introClock, 10.0f, 1e-3f);
    // The reset clears the intro clock before this step's dt is added, so it reads 0.1 rather than
    // 10.1 or 0.
    advanceClocks(s, p, frameAt(0.0, 0.1f, true));
    EXPECT_FLOAT_EQ(s.introClock, 0.1f) << "a restart replays the intro";
}

TEST(FrameAnimation, RevealRisesOverTheIntro) {
    EXPECT_FLOAT_EQ(revealOf(0.8f, 0.0f, 2.0f, 0.5f), 0.8f);
    // With the second argument at 1 the intro scales the reveal by clock over intro time: 0.8 *
    // 0.5 / 2 = 0.2. Past the end the ratio stays at 1.
    EXPECT_FLOAT_EQ(revealOf(0.8f, 1.0f, 2.0f, 0.5f), 0.2f);
    EXPECT_FLOAT_EQ(revealOf(0.8f, 1.0f, 2.0f, 2.5f), 0.8f);
    EXPECT_FLOAT_EQ(revealOf(1.0f, 1.0f, 0.0f, 0.05f), 0.5f) << "intro time at least 0.1 s";
}

TEST(FrameAnimation, SpectrumHoldDecaysAndFollowsPeaks) {
    AnimationState s;
    FrameContext f = frameAt(0.0, 0.1f);
    f.bands[3] = 0.8f;
    holdSpectrum(s, f);
    EXPECT_FLOAT_EQ(s.spectrumHold[3], 0.8f);
    f.bands[3] = 0.1f;
    holdSpectrum(s, f);
    // The hold falls by exp(-7 * dt), here to about 0.397, and still beats the new band value of
    // 0.1. A band above the hold replaces it at once, as in the first call.
    EXPECT_NEAR(s.spectrumHold[3], 0.8f * std::exp(-0.7f), 1e-6f);
    EXPECT_FLOAT_EQ(s.spectrumHold[4], 0.0f);
}

TEST(FrameRecords, ColorSlotsFollowTheColourMode) {
    const Rgba a = {1.0f, 0.0f, 0.0f, 1.0f}, b = {0.0f, 0.0f, 1.0f, 1.0f};
    const StyleInfo& sunset = kStyles[15]; // gradient kind 2
    ColorSlots own = colorSlotsOf(kStyles[0], 0, a, b);
    EXPECT_FLOAT_EQ(own.rgb[0][0], float(0x22) / 255.0f);
    EXPECT_FLOAT_EQ(own.rgb[0][1], float(0xE8) / 255.0f);
    EXPECT_FLOAT_EQ(own.rgb[0][2], 1.0f);
    EXPECT_EQ(colorSlotsOf(kStyles[13], 0, a, b).gradientKind, 1) << "mode 0 keeps the style's gradient";
    ColorSlots one = colorSlotsOf(kStyles[0], 1, a, b);
    EXPECT_FLOAT_EQ(one.rgb[2][0], 1.0f);
    EXPECT_EQ(one.gradientKind, 0);
    // Mode 2 puts colour B in slot 1 and the mean of A and B in slot 2, so red and blue give 0.5
    // each.
    ColorSlots two = colorSlotsOf(sunset, 2, a, b);
    EXPECT_FLOAT_EQ(two.rgb[1][2], 1.0f);
    EXPECT_FLOAT_EQ(two.rgb[2][0], 0.5f);
    EXPECT_FLOAT_EQ(two.rgb[2][2], 0.5f);
    EXPECT_EQ(two.gradientKind, 2);
    EXPECT_EQ(colorSlotsOf(kStyles[13], 1, a, b).gradientKind, 2) << "a rainbow style runs A's gradient";
    EXPECT_EQ(colorSlotsOf(sunset, 3, a, b).gradientKind, 2) << "palette modes keep the style's slots";
}

TEST(FrameRecords, MarkKindComesFromTheOptionOrTheStyle) {
    // Option 0 leaves the choice to the style; the options tested from 1 up override it and give
    // the kind one below their own number.
    EXPECT_EQ(markKindOf(0, kStyles[24]), 1) << "\"Target\" asks for rings";
    EXPECT_EQ(markKindOf(0, kStyles[0]), 0);
    EXPECT_EQ(markKindOf(1, kStyles[24]), 0) << "\"None\"";
    EXPECT_EQ(markKindOf(3, kStyles[0]), 2) << "\"Crosshair\"";
    EXPECT_EQ(markKindOf(4, kStyles[0]), 3) << "\"Square\"";
}

struct LayerCase {
    const char* name;
    double cost;
    bool small;
    int32_t width, height;
};

// The scale is sqrt(20e6 / cost), taken down to a twentieth: 51.2e6 gives 0.625, then 0.6, so 1920
// x 1080 becomes 1152 x 648. The huge load would come out near zero and shows the floor of 0.4.
const LayerCase kLayers[] = {
    {"AtTheBudget", 20.0e6, false, 1920, 1080},
    {"JustOverKeepsFullSize", 22.0e6, false, 1920, 1080}, // s = 0.953
    {"InTwentieths", 51.2e6, true, 1152, 648},              // s = 0.625 -> 0.6
    {"StepsDown", 20.0e6 / (0.58 * 0.58), true, 1056, 594}, // s = 0.58 -> 0.55
    {"NoSmallerThan0_4", 1.0e8, true, 768, 432},             // s = sqrt(0.2) -> 0.4
    {"HugeLoad", 1.0e15, true, 768, 432},
};

TEST(FrameLayer, HeavyLoadDrawsASmallerLayer) {
    for (const LayerCase& c : kLayers) {
        const LayerScale s = chooseLayerScale(c.cost, 1920, 1080);
        EXPECT_EQ(s.small, c.small) << c.name;
        EXPECT_EQ(s.width, c.width) << c.name;
        EXPECT_EQ(s.height, c.height) << c.name;
        EXPECT_FLOAT_EQ(s.aa, 1920.0f / float(c.width)) << c.name;
    }
    // 0.4 of one pixel would truncate to a width of 0.
    EXPECT_EQ(chooseLayerScale(1.0e9, 1, 1).width, 1) << "never below one pixel";
}

} // namespace
} // namespace fx
