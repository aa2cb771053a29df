// Frame clock steps, pauses, tempo choice and beat following, driven by hand-made clock readings.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "shell/FrameClock.h"

namespace fx {
namespace {

// One clock reading with the results expected for it. The frames of a case build on each other, so
// their order matters.
struct ClockFrame {
    double now;  // reading at this frame
    float dt;    // expected step
    bool reset;  // expected reset flag
    double time; // expected running time
    // The default lets rows for the monotonic clock leave the source out.
    ClockSource source = ClockSource::Monotonic;
};

constexpr ClockSource kHost = ClockSource::Host;

struct ClockCase {
    const char* name;
    std::vector<ClockFrame> frames;
};

void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.name;
}

// A step is the gap since the last reading, held between 0 and 0.1. Only a gap above 0.5 sets
// reset: 100.0 to 100.5 gives 0.1 without one, 100.0 to 100.7 gives 0.1 with one. A backward
// reading gives no step and no reset but becomes the new base, so 10.05, 2.0, 2.02 steps by 0 and
// then 0.02. The running time sums these steps, so a 60 second pause adds just 0.1.
const ClockCase kClockCases[] = {
    {"FirstFrameIsAResetWithNoStep", {{100.0, 0.0f, true, 0.0}}},
    {"SixtyFramesPerSecond",
     {{100.0, 0.0f, true, 0.0},
      {100.0 + 1.0 / 60, 1.0f / 60, false, 1.0 / 60},
      {100.0 + 2.0 / 60, 1.0f / 60, false, 2.0 / 60}}},
    {"QuarterSecondGapIsClampedWithoutReset", {{100.0, 0.0f, true, 0.0}, {100.25, 0.1f, false, 0.1}}},
    {"GapOfExactlyPauseLengthIsNoReset", {{100.0, 0.0f, true, 0.0}, {100.5, 0.1f, false, 0.1}}},
    {"GapOfSevenTenthsIsAResetWithOneFullStep", {{100.0, 0.0f, true, 0.0}, {100.7, 0.1f, true, 0.1}}},
    {"LongPauseIsReportedOnce",
     {{100.0, 0.0f, true, 0.0}, {160.0, 0.1f, true, 0.1}, {160.01, 0.01f, false, 0.11}}},
    {"ClockGoingBackwardsGivesNoStep", {{100.0, 0.0f, true, 0.0}, {99.0, 0.0f, false, 0.0}}},
    // The host's time follows the same rules; a host time of 0 is a reading like any other.
    {"HostTimeFromZero",
     {{0.0, 0.0f, true, 0.0, kHost},
      {1.0 / 30, 1.0f / 30, false, 1.0 / 30, kHost},
      {2.0 / 30, 1.0f / 30, false, 2.0 / 30, kHost}}},
    {"HostTimeStandingStillHoldsTheClock",
     {{5.0, 0.0f, true, 0.0, kHost},
      {5.1, 0.1f, false, 0.1, kHost},
      {5.1, 0.0f, false, 0.1, kHost},
      {5.1, 0.0f, false, 0.1, kHost}}},
    {"HostSeekingBackTakesNoStepAndMeasuresOnFromThere",
     {{10.0, 0.0f, true, 0.0, kHost},
      {10.05, 0.05f, false, 0.05, kHost},
      {2.0, 0.0f, false, 0.05, kHost},
      {2.02, 0.02f, false, 0.07, kHost}}},
    {"HostJumpingForwardIsAPause", {{1.0, 0.0f, true, 0.0, kHost}, {3.0, 0.1f, true, 0.1, kHost}}},
    {"FirstHostTimeAfterTheMonotonicClockTakesNoStep",
     {{100.0, 0.0f, true, 0.0},
      {100.02, 0.02f, false, 0.02},
      {0.5, 0.0f, false, 0.02, kHost},
      {0.52, 0.02f, false, 0.04, kHost}}},
};

class ClockSteps : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockSteps, StepsResetAndRunningTime) {
    // One clock lives through the whole case while each frame gets a fresh context, so time and
    // frame count have to be carried by the clock.
    FrameClock clock;
    const auto& frames = GetParam().frames;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        FrameContext ctx;
        advanceClock(clock, frames[i].now, ctx, frames[i].source);
        EXPECT_NEAR(ctx.dt, frames[i].dt, 1e-6);
        EXPECT_EQ(ctx.reset, frames[i].reset);
        // The tolerance is tighter than float rounding: 0.1f is about 1.5e-9 away from 0.1, so a
        // running time summed from the float dt would fail.
        EXPECT_NEAR(ctx.time, frames[i].time, 1e-9);
        // Frames without a step count too, and the first frame has index 0.
        EXPECT_EQ(ctx.frameIndex, static_cast<int64_t>(i));
    }
}

INSTANTIATE_TEST_SUITE_P(Clock, ClockSteps, testing::ValuesIn(kClockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the reading forgotten, the 0.01 between 10.05 and 10.06 is dropped: the time stays at 0.05,
// while the third frame still gets index 2.
TEST(Clock, ForgettingTheLastFrameMakesTheNextOneAResetButKeepsTimeAndCount) {
    FrameClock clock;
    FrameContext ctx;
    advanceClock(clock, 10.0, ctx);
    advanceClock(clock, 10.05, ctx);
    forgetLastReading(clock); // what GL initialisation does
    advanceClock(clock, 10.06, ctx);
    EXPECT_TRUE(ctx.reset);
    EXPECT_EQ(ctx.dt, 0.0f);
    EXPECT_NEAR(ctx.time, 0.05, 1e-12);
    EXPECT_EQ(ctx.frameIndex, 2);
}

// The host times the clock takes; every other one is refused (and leaves the clock as it was).
TEST(Clock, HostTimesOutsideTheUsableRangeAreRefused) {
    // Both ends of the range, 0 and kMaxHostTime, are accepted. Below zero there is no tolerance,
    // so even -1e-9 is refused.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        bool taken;
    } cases[] = {
        {0.0, true},
        {1.0 / 60, true},
        {86400.0, true},
        {1.7e9, true},
        {kMaxHostTime, true},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {inf, false},
        {-inf, false},
        {-1e-9, false},
        {-1.0, false},
        {kMaxHostTime * 1.0001, false},
        {1e300, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(acceptableHostTime(c.seconds), c.taken) << c.seconds;
    }
}

TEST(Clock, SteadyClockIsPositiveAndNeverGoesBack) {
    double a = steadySeconds();
    double b = steadySeconds();
    EXPECT_GT(a, 0.0);
    // Two calls in a row may return the same reading, so equality has to pass.
    EXPECT_GE(b, a);
}

struct TempoCase {
    const char* name;
    float host;
    float used;
};

void PrintTo(const TempoCase& c, std::ostream* os) {
    *os << c.name;
}

// The host's tempo is used only strictly between 1 and 1000: 1.5 and 999 pass unchanged, while 1
// and 1000 themselves become 120, as do NaN and infinity.
const TempoCase kTempoCases[] = {
    {"Zero", 0.0f, 120.0f},
    {"One", 1.0f, 120.0f},
    {"JustAboveOne", 1.5f, 1.5f},
    {"Typical", 128.0f, 128.0f},
    {"JustBelowThousand", 999.0f, 999.0f},
    {"Thousand", 1000.0f, 120.0f},
    {"Negative", -90.0f, 120.0f},
    {"NaN", std::numeric_limits<float>::quiet_NaN(), 120.0f},
    {"Infinite", std::numeric_limits<float>::infinity(), 120.0f},
};

class Tempo : public testing::TestWithParam<TempoCase> {};

TEST_P(Tempo, HostTempoOrFallback) {
    EXPECT_EQ(tempoFromHost(GetParam().host), GetParam().used);
}

INSTANTIATE_TEST_SUITE_P(Clock, Tempo, testing::ValuesIn(kTempoCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The beat is four times the sum of counted bars and phase: one bar and phase 0.05 give (1 + 0.05)
// * 4 = 4.2.
struct BeatFrame {
    float phase; // host bar phase sent before this frame
    double beat; // expected beat position
    double bars; // expected bar wraps
};

struct BeatCase {
    const char* name;
    std::vector<BeatFrame> frames;
};

void PrintTo(const BeatCase& c, std::ostream* os) {
    *os << c.name;
}

// A phase drop of more than half a bar counts as a wrap: 0.9 to 0.3 falls by 0.6, adds a bar and
// gives (1 + 0.3) * 4 = 5.2. A drop from 0.6 to 0.3 adds none, so the beat goes back to 1.2. A
// forward jump of 0.6 leaves the bar count alone. NaN keeps the last phase, and 0.75 then carries
// on normally.
const BeatCase kBeatCases[] = {
    {"BarWrapCounted", {{0.8f, 3.2, 0}, {0.9f, 3.6, 0}, {0.05f, 4.2, 1}}},
    {"JumpForwardWithinBar", {{0.1f, 0.4, 0}, {0.7f, 2.8, 0}}},
    {"JumpBackMoreThanHalfCountsABar", {{0.9f, 3.6, 0}, {0.3f, 5.2, 1}}},
    {"SmallStepBackCountsNoBar", {{0.6f, 2.4, 0}, {0.3f, 1.2, 0}}},
    {"StandingPhaseHoldsTheBeat", {{0.25f, 1.0, 0}, {0.25f, 1.0, 0}, {0.25f, 1.0, 0}}},
    {"NonFinitePhaseCountsAsUnchanged",
     {{0.5f, 2.0, 0}, {std::numeric_limits<float>::quiet_NaN(), 2.0, 0}, {0.75f, 3.0, 0}}},
};

class Beat : public testing::TestWithParam<BeatCase> {};

TEST_P(Beat, FollowsTheHostBarPhase) {
    // The last phase and the bar count live in the clock, so it must outlast the loop; the context
    // is new for each frame.
    FrameClock clock;
    const auto& frames = GetParam().frames;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        FrameContext ctx;
        ctx.dt = 1.0f / 60; // time runs on; the host's phase alone must decide the beat
        advanceBeat(clock, frames[i].phase, ctx);
        EXPECT_NEAR(ctx.beat, frames[i].beat, 1e-5);
        // Bars are whole numbers held in a double, so exact comparison works.
        EXPECT_EQ(clock.bars, frames[i].bars);
    }
}

INSTANTIATE_TEST_SUITE_P(Clock, Beat, testing::ValuesIn(kBeatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 120 beats per minute are 2 per second, so each step of 1/60 s adds 1/30 beat and frame 60
// reaches beat 2.
TEST(Beat, WithoutHostPhaseTheTempoDrivesIt) {
    FrameClock clock;
    for (int i = 1; i <= 60; ++i) {
        FrameContext ctx;
        ctx.bpm = 120.0f;
        ctx.dt = 1.0f / 60;
        advanceBeat(clock, 0.0f, ctx);
        ASSERT_NEAR(ctx.beat, i / 30.0, 1e-6) << "frame " << i;
    }
    // A phase that stays at 0 does not count as one sent by the host, which is what leaves the
    // tempo in charge.
    EXPECT_FALSE(clock.phaseSeen);
}

TEST(Beat, OnceThePhaseMovedTheTempoNoLongerDrivesIt) {
    FrameClock clock;
    FrameContext ctx;
    ctx.bpm = 120.0f;
    ctx.dt = 0.1f;
    advanceBeat(clock, 0.0f, ctx); // no phase yet: the tempo moves it
    EXPECT_NEAR(ctx.beat, 0.2, 1e-6);
    // The phase replaces the beat gained from the tempo instead of adding to it: 0.5 * 4 = 2.0,
    // not 2.2.
    advanceBeat(clock, 0.5f, ctx);
    EXPECT_NEAR(ctx.beat, 2.0, 1e-6);
    // The phase stands still while dt is still 0.1; if the tempo took over again, the beat would
    // move on to 2.2.
    advanceBeat(clock, 0.5f, ctx);
    EXPECT_NEAR(ctx.beat, 2.0, 1e-6);
}

} // namespace
} // namespace fx
