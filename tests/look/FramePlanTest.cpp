// The frame's plan on the CPU alone: every value the plan reads reaches the passes, and the plan decides
// what is drawn at all.
#include <string>

#include <gtest/gtest.h>

#include "look/FramePlan.h"

namespace fx {
namespace {

// Builds plans with planFrame from parameters, a frame context and an animation state, then
// compares the numbers and flags that come out. The context made here has an input texture, a 640
// x 360 viewport and a 60 Hz step, so a test changes only what it is about. Two tables drive
// parameterised tests, one for values reaching the passes and one for which layers show. The
// spectrum test also runs advanceAnimation first, because the plan takes the held bands from the
// state that call updates.
FrameContext frameWithInput() {
    FrameContext f;
    f.inputTexture = 7;
    f.viewport[2] = 640;
    f.viewport[3] = 360;
    f.dt = 1.0f / 60.0f;
    return f;
}

// One value changed from the defaults, and a number of the plan that must follow it.
struct ReachCase {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    // A plain function pointer: the lambdas in the table must capture nothing to convert to it.
    void (*change)(FrameParams&);
    float (*read)(const FramePlan&);
};

// A value used by both passes has a row for each, such as HotCoreFrame and HotCoreMarks, since one
// pass could follow it while the other does not. Several values may also meet in one number: size
// and thickness both move marks.ring[1], and glow and glow size both move marks.grow. A new row
// must set something other than the default, or its before and after are equal.
const ReachCase kReachCases[] = {
    {"StyleIndex", [](FrameParams& p) { p.style = 5; }, [](const FramePlan& x) { return x.frame.style[0]; }},
    {"ColorMode", [](FrameParams& p) { p.colorMode = 4; },
     [](const FramePlan& x) { return x.frame.style[1]; }},
    {"ColorAInModeOne",
     [](FrameParams& p) {
         // In mode 0 the slots hold the style's own colours, so the mode has to change along with
         // the colour for A to be used.
         p.colorMode = 1;
         p.colorA = {0.25f, 0.5f, 0.75f, 1.0f};
     },
     [](const FramePlan& x) { return x.frame.slots[1][2]; }},
    {"ColorBInModeTwoMarks",
     [](FrameParams& p) {
         // Colour B enters the slots in mode 2, so this row sets the mode too.
         p.colorMode = 2;
         p.colorB = {0.25f, 0.5f, 0.75f, 1.0f};
     },
     [](const FramePlan& x) { return x.marks.color[1]; }},
    {"HotCoreFrame", [](FrameParams& p) { p.hotCore = 0.9f; },
     [](const FramePlan& x) { return x.frame.style[3]; }},
    {"HotCoreMarks", [](FrameParams& p) { p.hotCore = 0.9f; },
     [](const FramePlan& x) { return x.marks.hotCore; }},
    {"SizeFrame", [](FrameParams& p) { p.size = 30.0f; }, [](const FramePlan& x) { return x.frame.size[0]; }},
    {"SizeMarkLine", [](FrameParams& p) { p.size = 30.0f; },
     [](const FramePlan& x) { return x.marks.ring[1]; }},
    {"ThicknessMarkLine", [](FrameParams& p) { p.thickness = 3.0f; },
     [](const FramePlan& x) { return x.marks.ring[1]; }},
    {"Inset", [](FrameParams& p) { p.inset = 40.0f; }, [](const FramePlan& x) { return x.frame.size[2]; }},
    {"CornerSize", [](FrameParams& p) { p.cornerSize = 9.0f; },
     [](const FramePlan& x) { return x.frame.size[3]; }},
    {"EffectHeight", [](FrameParams& p) { p.effectHeight = 300.0f; },
     [](const FramePlan& x) { return x.frame.effect[0]; }},
    {"Energy", [](FrameParams& p) { p.energy = 0.2f; }, [](const FramePlan& x) { return x.frame.effect[1]; }},
    {"AudioReact", [](FrameParams& p) { p.audioReact = 1.0f; },
     [](const FramePlan& x) { return x.frame.effect[2]; }},
    {"Flicker", [](FrameParams& p) { p.flicker = 0.8f; },
     [](const FramePlan& x) { return x.frame.motion[2]; }},
    {"Reveal", [](FrameParams& p) { p.reveal = 0.5f; }, [](const FramePlan& x) { return x.frame.reveal[0]; }},
    {"RevealMarks", [](FrameParams& p) { p.reveal = 0.5f; },
     [](const FramePlan& x) { return x.marks.ring[3]; }},
    {"RevealMode", [](FrameParams& p) { p.revealMode = 2; },
     [](const FramePlan& x) { return x.frame.reveal[1]; }},
    {"CenterSize", [](FrameParams& p) { p.centerSize = 0.2f; },
     [](const FramePlan& x) { return x.marks.ring[0]; }},
    {"CenterMarkKind", [](FrameParams& p) { p.centerMark = 4; },
     [](const FramePlan& x) { return x.marks.ring[2]; }},
    {"Glow", [](FrameParams& p) { p.glow = 2.0f; }, [](const FramePlan& x) { return x.frame.output[0]; }},
    {"GlowSizeSigma", [](FrameParams& p) { p.glowSize = 40.0f; },
     [](const FramePlan& x) { return x.frame.output[1]; }},
    {"GlowSizeMarksGrow", [](FrameParams& p) { p.glowSize = 40.0f; },
     [](const FramePlan& x) { return x.marks.grow; }},
    {"GlowOffMarksGrow", [](FrameParams& p) { p.glow = 0.0f; },
     [](const FramePlan& x) { return x.marks.grow; }},
    {"Brightness", [](FrameParams& p) { p.brightness = 2.0f; },
     [](const FramePlan& x) { return x.marks.output[2]; }},
    {"FxOpacity", [](FrameParams& p) { p.fxOpacity = 0.3f; },
     [](const FramePlan& x) { return x.frame.output[3]; }},
    {"SpeedSign", [](FrameParams& p) { p.speed = -1.0f; },
     [](const FramePlan& x) { return x.frame.direction; }},
    {"SourceMix", [](FrameParams& p) { p.sourceMix = 0.25f; },
     [](const FramePlan& x) { return x.sourceMix; }},
};

class ValueReach : public ::testing::TestWithParam<ReachCase> {};

// Both plans get equal contexts and the same fresh animation state, so a difference can come only
// from the row's change. The test asks that the number moves, not which value it takes; exact
// values are left to the tests of the single functions.
TEST_P(ValueReach, ChangingTheValueChangesThePlan) {
    const ReachCase& c = GetParam();
    const AnimationState animation;
    const FrameParams defaults;
    FrameParams changed;
    c.change(changed);
    const float before = c.read(planFrame(defaults, frameWithInput(), animation));
    const float after = c.read(planFrame(changed, frameWithInput(), animation));
    EXPECT_NE(before, after);
}

INSTANTIATE_TEST_SUITE_P(FramePlan, ValueReach, ::testing::ValuesIn(kReachCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether the frame layer and the source layer are drawn.
struct ShownCase {
    const char* name;
    float reveal;
    bool introOnStart;
    float introClock;
    bool frameOnly;
    bool input;
    bool frameShown;
    bool sourceShown;
};

// The source layer needs an input texture and frameOnly off, whatever the reveal, so it stays on
// in the rows where the frame is hidden. The frame needs a visible reveal, with the cut between
// 0.0004 and 0.001. The intro counts towards it: at clock 0 a full reveal of 1 still comes to 0
// and hides the frame.
const ShownCase kShownCases[] = {
    {"Default", 1.0f, false, 0.0f, false, true, true, true},
    {"RevealZero", 0.0f, false, 0.0f, false, true, false, true},
    {"RevealBelowAnythingVisible", 0.0004f, false, 0.0f, false, true, false, true},
    {"RevealJustVisible", 0.001f, false, 0.0f, false, true, true, true},
    {"IntroAtItsStart", 1.0f, true, 0.0f, false, true, false, true},
    {"IntroHalfway", 1.0f, true, 0.75f, false, true, true, true},
    {"FrameOnly", 1.0f, false, 0.0f, true, true, true, false},
    {"NoInput", 1.0f, false, 0.0f, false, false, true, false},
};

class Shown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(Shown, LayersDrawnAsThePlanSays) {
    const ShownCase& c = GetParam();
    FrameParams p;
    p.reveal = c.reveal;
    p.introOnStart = c.introOnStart;
    p.frameOnly = c.frameOnly;
    AnimationState animation;
    animation.introClock = c.introClock;
    FrameContext frame = frameWithInput();
    // Texture 0 stands for no input; any other number counts as one.
    frame.inputTexture = c.input ? 7u : 0u;
    const FramePlan plan = planFrame(p, frame, animation);
    EXPECT_EQ(plan.frameShown, c.frameShown);
    EXPECT_EQ(plan.sourceShown, c.sourceShown);
}

INSTANTIATE_TEST_SUITE_P(FramePlan, Shown, ::testing::ValuesIn(kShownCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Style 40 is past the end of kStyles, so the index has to be bounded before a row is read. Both
// costs are compared as well, to show that they come from the same bounded row as styleIndex.
TEST(FramePlan, StylePastTheTableDrawsTheLastRowWithItsCosts) {
    FrameParams p;
    p.style = 40;
    const FramePlan plan = planFrame(p, frameWithInput(), AnimationState{});
    EXPECT_EQ(plan.styleIndex, kStyleCount - 1);
    EXPECT_EQ(plan.fillCost, kStyles[kStyleCount - 1].fillCost);
    EXPECT_EQ(plan.ownFillCost, kStyles[kStyleCount - 1].ownFillCost);
}

// The first plan leaves centerMark at its default, which lets style 24 choose kind 1. Option 1
// then overrides the style and gives kind 0, no marks, though the style is unchanged.
TEST(FramePlan, MarksOfTheStyleOrTheOption) {
    FrameParams p;
    p.style = 24; // "Target" draws rings of its own
    EXPECT_EQ(planFrame(p, frameWithInput(), AnimationState{}).markKind, 1);
    p.centerMark = 1; // "None"
    EXPECT_EQ(planFrame(p, frameWithInput(), AnimationState{}).markKind, 0);
}

// The spectrum's peaks are held only over frames that show: a frame revealed later starts from the bands it
// sees then, not from peaks gathered while nothing was drawn.
TEST(FramePlan, SpectrumHeldOnlyWhileTheFramesShow) {
    FrameContext frame = frameWithInput();
    frame.bands[3] = 0.8f;
    FrameParams hidden;
    hidden.reveal = 0.0f;
    // One state goes through both advances, so whatever the hidden step stored would still be
    // there in the shown one.
    AnimationState animation;
    advanceAnimation(animation, hidden, frame);
    EXPECT_EQ(animation.spectrumHold[3], 0.0f);
    EXPECT_GT(animation.effectTime, 0.0f) << "the clocks run all the same";
    // The default parameters show the frame, so this step takes the 0.8 peak over whole. Nothing
    // has decayed yet, which is why the comparisons below can be exact.
    advanceAnimation(animation, FrameParams{}, frame);
    EXPECT_EQ(animation.spectrumHold[3], 0.8f);
    // The plan passes on the held value from the animation state, so advanceAnimation has to run
    // before planFrame for a frame to show its own peaks.
    EXPECT_EQ(planFrame(FrameParams{}, frame, animation).frame.spectrum[3], 0.8f);
}

} // namespace
} // namespace fx
