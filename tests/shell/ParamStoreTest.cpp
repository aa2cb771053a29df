// Parameter values: unit conversion in both exchange modes, events, texts, display and colours.
#include "shell/ParamStore.h"
#include "ffgl/Dispatch.h"
#include "shell/Glowbound.h"
#include "shell/ParamRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace {

using fx::ParamStore;
namespace row = fx::row;

// Every test starts as a freshly loaded library: the host has not asked for ranges yet.
class ParamStoreTest : public ::testing::Test {
protected:
    // The flag belongs to the process and not to a store, so it is cleared before each test and
    // again afterwards; otherwise a test that called useRanges would change how later ones scale
    // their values.
    void SetUp() override { ffgl::resetHostUsesRangesForTesting(); }
    void TearDown() override { ffgl::resetHostUsesRangesForTesting(); }
    // Switches the exchange from 0..1 to parameter units. Call it before sending values, since
    // setFloat reads a number according to the mode in force.
    static void useRanges() {
        // The flag is set by the host's range query; ask for one as a host would.
        ffgl::RangeQueryRecord q{0, {}};
        ffgl::Mixed in;
        in.p = &q;
        ffgl::dispatch(glowboundRegistration(), ffgl::GetRange, in, nullptr);
        ASSERT_TRUE(ffgl::hostUsesRanges());
    }
    // Gives the first host index of a row. The components of a colour follow it, so callers add 1
    // to 3 for saturation, value and alpha.
    uint32_t host(int r) const { return static_cast<uint32_t>(store.firstHost(r)); }
    // Constructed before SetUp and useRanges run, so the tests rely on the store looking at the
    // range flag when a value is exchanged, not when the store is made.
    ParamStore store{fx::glowboundDescriptor()};
};

struct SetCase {
    const char* name;
    int row;
    bool ranges;
    float sent;
    float stored;   // value(row) afterwards
    // In the same exchange mode as the value sent, though not always equal to it, because clamping
    // and rounding happen in between.
    float readBack; // what the host reads back
};

// Size runs from 1 to 200, so a normalised 0.5 is stored as 1 + 0.5 * 199 = 100.5. Grid Columns
// runs from 1 to 64: 0.5 gives 32.5, rounds to 33 and reads back as (33 - 1) / 63, slightly more
// than was sent. Option rows are not scaled in either mode, and a number past their last element
// is stored as it came.
const SetCase kSetCases[] = {
    {"SizeHalfNormalised", row::Size, false, 0.5f, 1.0f + 0.5f * 199.0f, 0.5f},
    {"SizeHalfInUnitsClampsToMin", row::Size, true, 0.5f, 1.0f, 1.0f},
    {"SizeNormalisedAboveOneClamps", row::Size, false, 3.0f, 200.0f, 1.0f},
    {"SpeedNegativeUnits", row::Speed, true, -3.25f, -3.25f, -3.25f},
    {"GridColumnsRoundsDown", row::GridColumns, true, 7.49f, 7.0f, 7.0f},
    {"GridColumnsRoundsHalfUp", row::GridColumns, true, 7.5f, 8.0f, 8.0f},
    {"GridColumnsClampsToMax", row::GridColumns, true, 100.0f, 64.0f, 64.0f},
    {"GridColumnsNormalisedRounds", row::GridColumns, false, 0.5f, 33.0f, 32.0f / 63.0f},
    {"BpmSyncBelowHalf", row::BpmSync, false, 0.49f, 0.0f, 0.0f},
    {"BpmSyncRounds", row::BpmSync, true, 2.6f, 3.0f, 3.0f},
    // The float just below one half: adding 0.5 in float would round up to 1 before the floor.
    {"BpmSyncJustBelowHalf", row::BpmSync, true, 0.49999997f, 0.0f, 0.0f},
    {"SliceFromJustBelowHalf", row::SliceFrom, true, 0.49999997f, 0.0f, 0.0f},
    {"BpmSyncPastLastElementKept", row::BpmSync, true, 9.0f, 9.0f, 9.0f},
    {"OptionNegativeIsZero", row::Style, true, -4.0f, 0.0f, 0.0f},
    {"BooleanHalfIsOff", row::IntroOnStart, true, 0.5f, 0.0f, 0.0f},
    {"BooleanAboveHalfIsOn", row::IntroOnStart, false, 0.51f, 1.0f, 1.0f},
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in Test a second time.
class SetFloatTable : public ParamStoreTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SetFloatTable, StoresAndReadsBack) {
    const SetCase& c = GetParam();
    if (c.ranges)
        useRanges();
    ASSERT_TRUE(store.setFloat(host(c.row), c.sent));
    // Scaling to units and back can cost the last bits, hence a comparison with a small tolerance.
    EXPECT_FLOAT_EQ(store.value(c.row), c.stored);
    EXPECT_FLOAT_EQ(store.getFloat(host(c.row)), c.readBack);
}

INSTANTIATE_TEST_SUITE_P(Rows, SetFloatTable, ::testing::ValuesIn(kSetCases),
                         [](const ::testing::TestParamInfo<SetCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ParamStoreTest, NonFiniteValuesAreRefusedAndTheOldValueKept) {
    const float bad[] = {std::nanf(""), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // One row of each kind that takes a single float: range, whole number, option, switch and
    // event.
    for (int r : {row::Size, row::GridColumns, row::Style, row::IntroOnStart, row::ReloadSlices}) {
        const float before = store.value(r);
        for (float x : bad) {
            EXPECT_FALSE(store.setFloat(host(r), x)) << "row " << r;
            EXPECT_EQ(store.value(r), before) << "row " << r;
        }
    }
    // Colours have no single value to compare, so the green of the default colour shows that the
    // refused hue left it alone.
    EXPECT_FALSE(store.setFloat(host(row::ColorA), std::nanf("")));
    EXPECT_FLOAT_EQ(store.colorRgba(row::ColorA).g, 229.0f / 255.0f);
}

TEST_F(ParamStoreTest, OutOfRangeIndicesAndTheAudioBuffer) {
    const uint32_t fft = 48, past = 49;
    // 42 rows, two of them colours with four components each, make 40 + 8 = 48 host indices, 0 to
    // 47. The audio buffer follows as 48, so 49 is the first index outside. A new row shifts these
    // numbers.
    ASSERT_EQ(store.hostCount(), 49);
    EXPECT_TRUE(store.setFloat(fft, 0.7f)) << "the buffer takes any float and ignores it";
    EXPECT_FALSE(store.setFloat(past, 0.7f));
    // As a signed number this index is -1, which would slip through a check against the count
    // alone.
    EXPECT_FALSE(store.setFloat(0xFFFFFFFFu, 0.7f));
    EXPECT_EQ(store.getFloat(fft), 0.0f);
    EXPECT_EQ(store.getFloat(past), 0.0f);
    EXPECT_FALSE(store.setText(fft, "x"));
    EXPECT_FALSE(store.setText(past, "x"));
    EXPECT_STREQ(store.getText(past), "");
    EXPECT_STREQ(store.display(fft), "");
    EXPECT_STREQ(store.display(past), "");
    EXPECT_FALSE(store.setFloat(host(row::NameFilter), 1.0f)) << "text rows take no float";
    EXPECT_FALSE(store.setFloat(host(row::PresetFile), 1.0f));
}

// A press is a step from low to above one half. In 1, 1, 0, 1 the first value presses, the second
// merely holds, the zero releases and the last presses again, which makes two.
TEST_F(ParamStoreTest, EventCountsOnePressPerRiseFromLow) {
    struct Case {
        const char* name;
        std::vector<float> sent;
        int presses;
    };
    const Case cases[] = {
        {"high high low high", {1, 1, 0, 1}, 2},
        {"held high", {1, 1}, 1},
        {"never above half", {0.5f, 0.2f}, 0},
        {"repeated rises", {1, 0, 1, 0, 1}, 3},
    };
    for (const Case& c : cases) {
        // A new store for each case, since a level left high by the case before would swallow the
        // first press.
        ParamStore s{fx::glowboundDescriptor()};
        const uint32_t i = static_cast<uint32_t>(s.firstHost(row::ReloadSlices));
        int seen = 0;
        for (float x : c.sent) {
            ASSERT_TRUE(s.setFloat(i, x));
            seen += s.consumeEvent(row::ReloadSlices) ? 1 : 0;
        }
        EXPECT_EQ(seen, c.presses) << c.name;
        EXPECT_FALSE(s.consumeEvent(row::ReloadSlices)) << c.name;
    }
}

// Pending presses are kept as a flag and not as a count, so five presses between two frames lead
// to one event.
TEST_F(ParamStoreTest, ManyPressesBetweenReadsGiveOneEvent) {
    for (int k = 0; k < 5; ++k) {
        store.setFloat(host(row::ReloadSlices), 1.0f);
        store.setFloat(host(row::ReloadSlices), 0.0f);
    }
    EXPECT_TRUE(store.consumeEvent(row::ReloadSlices));
    EXPECT_FALSE(store.consumeEvent(row::ReloadSlices));
}

TEST_F(ParamStoreTest, TextsAreCutAt4096BytesAndNullIsEmpty) {
    const std::string longText(5000, 'q');
    ASSERT_TRUE(store.setText(host(row::NameFilter), longText.c_str()));
    // Too long a text is shortened, not refused: setText still returned true.
    EXPECT_EQ(store.textCopy(row::NameFilter), longText.substr(0, 4096));
    ASSERT_TRUE(store.setText(host(row::PresetFile), "/shows/a.xml"));
    EXPECT_STREQ(store.getText(host(row::PresetFile)), "/shows/a.xml");
    EXPECT_STREQ(store.display(host(row::PresetFile)), "/shows/a.xml");
    ASSERT_TRUE(store.setText(host(row::PresetFile), nullptr));
    EXPECT_EQ(store.textCopy(row::PresetFile), "");
}

// getText hands out a pointer into the store, and it must stay readable across a replacement of
// that text. The test replaces it once, on the same thread.
TEST_F(ParamStoreTest, ReadBackTextOutlivesAConcurrentReplacement) {
    ASSERT_TRUE(store.setText(host(row::NameFilter), "stage left"));
    const char* seen = store.getText(host(row::NameFilter));
    ASSERT_TRUE(store.setText(host(row::NameFilter), "a different and much longer text than before"));
    EXPECT_STREQ(seen, "stage left") << "the host may still be reading the text it was given";
}

TEST_F(ParamStoreTest, DisplayFollowsTheRowKind) {
    useRanges();
    struct Case {
        int row;
        int component;
        float value;
        const char* shown;
    };
    // Ranges and colours show two decimals, the other kinds a whole number. As a float, -2.345
    // lies slightly beyond the tie and so prints -2.35. Option rows have no upper clamp, so 3e9 is
    // stored and its display must stop at the largest int32.
    const Case cases[] = {
        {row::Size, 0, 10.0f, "10.00"},    {row::Speed, 0, -2.345f, "-2.35"},
        {row::GridColumns, 0, 4.0f, "4"},  {row::Style, 0, 3.0f, "3"},
        {row::IntroOnStart, 0, 1.0f, "1"}, {row::ColorB, 2, 0.5f, "0.50"},
        {row::ReloadSlices, 0, 1.0f, "1"}, {row::BpmSync, 0, 3e9f, "2147483647"},
    };
    for (const Case& c : cases) {
        const uint32_t i = host(c.row) + static_cast<uint32_t>(c.component);
        ASSERT_TRUE(store.setFloat(i, c.value));
        EXPECT_STREQ(store.display(i), c.shown) << "row " << c.row;
    }
}

TEST_F(ParamStoreTest, ColourDefaultsRoundTripThroughHsv) {
    const fx::Rgba a = store.colorRgba(row::ColorA);
    EXPECT_NEAR(a.r, 0.0f, 1e-6f);
    EXPECT_NEAR(a.g, 229.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(a.b, 1.0f, 1e-6f);
    EXPECT_EQ(a.a, 1.0f);
    const fx::Rgba b = store.colorRgba(row::ColorB);
    EXPECT_NEAR(b.r, 1.0f, 1e-6f);
    EXPECT_NEAR(b.g, 0x2B / 255.0f, 1e-6f);
    EXPECT_NEAR(b.b, 0xD6 / 255.0f, 1e-6f);
    // The host sees hue first. Color A is 0, 229, 255, so its hue is (4 - 229/255) / 6, about
    // 0.517. Color B has red largest and a hue of about -0.134, which wraps to 0.866; its
    // saturation is 212/255, about 0.83.
    EXPECT_NEAR(store.getFloat(host(row::ColorA)), 0.52f, 0.005f);
    EXPECT_NEAR(store.getFloat(host(row::ColorB)), 0.87f, 0.005f);
    EXPECT_NEAR(store.getFloat(host(row::ColorB) + 1), 0.83f, 0.005f);
}

TEST_F(ParamStoreTest, ColourComponentsClampToUnitRange) {
    ASSERT_TRUE(store.setFloat(host(row::ColorA) + 3, 7.0f));
    EXPECT_EQ(store.getFloat(host(row::ColorA) + 3), 1.0f);
    ASSERT_TRUE(store.setFloat(host(row::ColorA) + 1, -1.0f));
    // Saturation -1 is held at 0, and without saturation the three channels must come out exactly
    // equal.
    const fx::Rgba grey = store.colorRgba(row::ColorA);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
}

TEST(ColorConversion, HsvTable) {
    struct Case {
        float r, g, b, h, s, v;
    };
    // Hue is a fraction of a full turn. Greys and black have no hue and black has no saturation
    // either; both must give 0 where the formulas would divide by zero.
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1},        {0, 1, 0, 1.0f / 3, 1, 1},
        {0, 0, 1, 2.0f / 3, 1, 1}, {1, 1, 1, 0, 0, 1},
        {0, 0, 0, 0, 0, 0},        {1, 0, 1, 5.0f / 6, 1, 1},
        {1, 1, 0, 1.0f / 6, 1, 1}, {0.5f, 0.25f, 0.25f, 0, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        const fx::Hsv hsv = fx::rgbToHsv(c.r, c.g, c.b);
        EXPECT_NEAR(hsv.h, c.h, 1e-6f) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(hsv.s, c.s, 1e-6f);
        EXPECT_NEAR(hsv.v, c.v, 1e-6f);
        const fx::Rgba back = fx::hsvaToRgba(hsv.h, hsv.s, hsv.v, 0.5f);
        EXPECT_NEAR(back.r, c.r, 1e-5f);
        EXPECT_NEAR(back.g, c.g, 1e-5f);
        EXPECT_NEAR(back.b, c.b, 1e-5f);
        EXPECT_EQ(back.a, 0.5f);
    }
}

TEST_F(ParamStoreTest, ValuesSetFromAnotherThreadAreSeenWhole) {
    // A host may set values from its UI thread while frames are drawn; each read sees one whole value.
    std::thread writer([this] {
        for (int k = 0; k < 20000; ++k) {
            store.setFloat(host(row::Size), (k & 1) ? 0.0f : 1.0f);
            store.setFloat(host(row::ReloadSlices), (k & 1) ? 0.0f : 1.0f);
        }
    });
    int events = 0;
    for (int k = 0; k < 20000; ++k) {
        const float v = store.value(row::Size);
        // The writer sends normalised 0 and 1, stored as 1 and 200; 10 is the default, seen until
        // the first write lands. Anything else would be a torn value.
        ASSERT_TRUE(v == 1.0f || v == 200.0f || v == 10.0f) << v;
        events += store.consumeEvent(row::ReloadSlices);
    }
    writer.join();
    // The last press may come after the loop's final read, so it is fetched once the writer has
    // ended. How many presses merge depends on timing; at least one is certain.
    events += store.consumeEvent(row::ReloadSlices);
    EXPECT_GE(events, 1);
}

// Writes by row take parameter units whatever the host exchanges, clamped and rounded as a host's value is.
struct RowWriteCase {
    const char* name;
    int row;
    float value;
    bool accepted;
    float stored; // when accepted
};

const RowWriteCase kRowWriteCases[] = {
    {"FloatInUnits", row::Size, 150.0f, true, 150.0f}, // no 0..1 scaling before the host asks for ranges
    {"FloatClamped", row::Size, 900.0f, true, 200.0f},
    {"IntegerRoundsHalfUp", row::GridColumns, 6.5f, true, 7.0f},
    {"IntegerClamped", row::GridColumns, -3.0f, true, 1.0f},
    {"OptionBelowZero", row::Slices, -2.0f, true, 0.0f},
    {"Switch", row::JoinBorders, 0.7f, true, 1.0f},
    {"NotANumber", row::Size, std::numeric_limits<float>::quiet_NaN(), false, 10.0f},
    {"ColourHasNoSingleValue", row::ColorA, 0.5f, false, 0.0f},
    {"TextHasNoValue", row::NameFilter, 1.0f, false, 0.0f},
    {"OutsideTheTable", row::Count, 1.0f, false, 0.0f},
};

class RowWrite : public ParamStoreTest, public ::testing::WithParamInterface<RowWriteCase> {};

TEST_P(RowWrite, StoresAsTheRowsKindAsks) {
    const RowWriteCase& c = GetParam();
    EXPECT_EQ(store.setValue(c.row, c.value), c.accepted);
    // The case past the table stops here, because value() asserts on such a row.
    if (c.row < row::Count) {
        // Refused writes are compared too: Size keeps its default of 10 after the NaN, while
        // colour and text rows read 0.
        EXPECT_EQ(store.value(c.row), c.stored);
    }
}

INSTANTIATE_TEST_SUITE_P(ParamStore, RowWrite, ::testing::ValuesIn(kRowWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Option reads give an element of the row whatever the host sent: rounded, then bounded to the elements.
struct OptionReadCase {
    const char* name;
    int row;
    float sent;
    int32_t element;
};

// Style ends at element 27, so 27.5 rounds to 28 and is brought back to 27. The huge values do not
// fit an int32, so they have to be bounded before the conversion.
const OptionReadCase kOptionReadCases[] = {
    {"StyleLast", row::Style, 27.0f, 27},
    {"StyleHalfPastTheLast", row::Style, 27.5f, 27},
    {"StyleFarPastTheLast", row::Style, 1e9f, 27},
    {"ColorsPastTheLastIsWhite", row::Colors, 12.0f, 9},
    {"ColorsHuge", row::Colors, 1e30f, 9},
    {"ColorsBelowZero", row::Colors, -1e9f, 0},
    {"ColorsHalf", row::Colors, 0.5f, 1},
    {"CenterMarkPastTheLastIsSquare", row::CenterMark, 7.0f, 4},
    {"RevealModePastTheLastIsFade", row::RevealMode, 3.0f, 2},
    {"BpmSyncPastTheLast", row::BpmSync, 6.0f, 5},
    {"ScreenPastTheLast", row::Screen, 13.0f, 12},
    {"SlicesMinusAHalf", row::Slices, -0.5f, 0},
};

class OptionRead : public ParamStoreTest, public ::testing::WithParamInterface<OptionReadCase> {};

TEST_P(OptionRead, GivesAnElementOfTheRow) {
    const OptionReadCase& c = GetParam();
    // The write succeeds even for numbers past the last element; it is option() that bounds them,
    // on reading.
    ASSERT_TRUE(store.setValue(c.row, c.sent));
    EXPECT_EQ(store.option(c.row), c.element);
}

INSTANTIATE_TEST_SUITE_P(ParamStore, OptionRead, ::testing::ValuesIn(kOptionReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Test builds keep their asserts: a read outside the table stops at once instead of reading past the values.
TEST(ParamStoreDeathTest, ReadOutsideTheTableStops) {
#ifdef NDEBUG
    // Without asserts the read below would not stop, so it must not be made at all.
    GTEST_SKIP() << "built without asserts (Release)";
#else
    const ParamStore store(fx::glowboundDescriptor());
    // The read runs in a child process, and its error output must contain this text, so rewording
    // the assert means changing it here as well.
    EXPECT_DEATH(store.value(row::Count), "row out of the table");
#endif
}

} // namespace
