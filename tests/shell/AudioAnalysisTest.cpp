// Spectrum band layout and the level analysis, for the declared 2048 elements and for short spectra.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "shell/AudioAnalysis.h"

namespace fx {
namespace {

// Elements each band of a 2048-element spectrum reads, first and last inclusive.
struct BandRow {
    // Bands are numbered from 1 here and in spectrumBand, while ctx.bands is indexed from 0, so
    // band 1 is ctx.bands[0].
    int band;
    int first;
    int last;
};

// Low bands share elements: bands 1 to 4 read element 1, bands 5 and 6 read element 2. From band 7
// on, each starts right after the one before it ends, and none is narrower than its predecessor,
// so elements 1 to 899 are covered without a gap.
const BandRow kBandsOf2048[] = {
    {1, 1, 1},      {2, 1, 1},      {3, 1, 1},      {4, 1, 1},      {5, 2, 2},      {6, 2, 2},
    {7, 3, 3},      {8, 4, 4},      {9, 5, 5},      {10, 6, 7},     {11, 8, 9},     {12, 10, 11},
    {13, 12, 14},   {14, 15, 18},   {15, 19, 23},   {16, 24, 29},   {17, 30, 36},   {18, 37, 44},
    {19, 45, 55},   {20, 56, 69},   {21, 70, 85},   {22, 86, 106},  {23, 107, 131}, {24, 132, 163},
    {25, 164, 202}, {26, 203, 250}, {27, 251, 309}, {28, 310, 383}, {29, 384, 474}, {30, 475, 587},
    {31, 588, 726}, {32, 727, 899},
};

TEST(SpectrumBands, LayoutOfTheDeclaredSpectrum) {
    for (const auto& row : kBandsOf2048) {
        BandRange r = spectrumBand(row.band, 2048);
        EXPECT_EQ(r.start, row.first) << "band " << row.band;
        // The range's end is exclusive while the table's last is inclusive: band 32 has end 900
        // for last element 899.
        EXPECT_EQ(r.end - 1, row.last) << "band " << row.band;
    }
}

TEST(SpectrumBands, AnySpectrumAbove900ReadsLikeThe900) {
    // 901 is the smallest size past the limit; 4096 shows that a longer spectrum does not stretch
    // the bands.
    for (int n : {901, 1024, 4096}) {
        for (int j = 1; j <= kSpectrumBands; ++j) {
            EXPECT_EQ(spectrumBand(j, n).start, spectrumBand(j, 900).start) << n << " band " << j;
            EXPECT_EQ(spectrumBand(j, n).end, spectrumBand(j, 900).end) << n << " band " << j;
        }
    }
}

// Unlike in BandRow, end is exclusive here: {16, 32, 14, 16} means that band 32 of 16 elements
// reads elements 14 and 15.
struct SmallBandCase {
    int n;
    int band;
    int start;
    int end;
};

// Short spectra: every band stays inside the spectrum, reads at least element 1 and never element 0.
const SmallBandCase kSmallBands[] = {
    {2, 1, 1, 2},  {2, 32, 1, 2}, {3, 21, 1, 2},    {3, 22, 2, 3},    {3, 32, 2, 3},       {16, 1, 1, 2},
    {16, 8, 1, 2}, {16, 9, 2, 3}, {16, 31, 13, 14}, {16, 32, 14, 16}, {120, 32, 103, 120},
};

TEST(SpectrumBands, ShortSpectra) {
    for (const auto& c : kSmallBands) {
        BandRange r = spectrumBand(c.band, c.n);
        EXPECT_EQ(r.start, c.start) << "n " << c.n << " band " << c.band;
        EXPECT_EQ(r.end, c.end) << "n " << c.n << " band " << c.band;
    }
    // Starts at 2 because a one-element spectrum holds only element 0, which no band may read.
    for (int n = 2; n <= 64; ++n) {
        for (int j = 1; j <= kSpectrumBands; ++j) {
            BandRange r = spectrumBand(j, n);
            EXPECT_GE(r.start, 1) << "n " << n << " band " << j;
            EXPECT_LE(r.end, n) << "n " << n << " band " << j;
        }
    }
}

// Input and expected results of one analysis. An inactive result can still carry a level: two
// elements give a bass but leave active false and the bands at zero.
struct LevelCase {
    const char* name;
    std::vector<float> spectrum;
    bool active;
    float bass, mid, high;
    std::vector<float> bands; // empty: not checked; one value: every band
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<float> filled(int n, float v) {
    return std::vector<float>(static_cast<size_t>(n), v);
}

// A single non-zero element shows which level or band reads it. The index is not checked, so i
// must lie in 0 to n - 1.
std::vector<float> only(int n, int i, float v) {
    auto s = filled(n, 0.0f);
    s[static_cast<size_t>(i)] = v;
    return s;
}

// Matches a 2048-element spectrum with only element 1 loud, since bands 1 to 4 all read that
// element.
std::vector<float> firstFourBandsFull() {
    std::vector<float> b(kSpectrumBands, 0.0f);
    for (int j = 0; j < 4; ++j) {
        b[static_cast<size_t>(j)] = 1.0f;
    }
    return b;
}

// Levels are averages times a gain of 2 for bass, 4 for mid and 8 for high, capped at 1. Bass
// covers elements 1 to 11, so a lone 1.1 gives 1.1 / 11 * 2 = 0.2. Mid starts at element 12 and
// high at 120. A short spectrum averages just the elements it has: 13 elements with 0.1 in the
// last give a mid of 0.1 * 4 = 0.4.
const LevelCase kLevelCases[] = {
    {"HalfEverywhereSaturatesAll", filled(2048, 0.5f), true, 1.0f, 1.0f, 1.0f, {1.0f}},
    {"SilenceIsActiveAndZero", filled(2048, 0.0f), true, 0.0f, 0.0f, 0.0f, {0.0f}},
    {"OnlyElementOne", only(2048, 1, 1.1f), true, 0.2f, 0.0f, 0.0f, firstFourBandsFull()},
    {"ElementZeroIsNeverRead", only(2048, 0, 1000.0f), true, 0.0f, 0.0f, 0.0f, {0.0f}},
    {"MagnitudesOfNegativeValues", filled(2048, -0.01f), true, 0.02f, 0.04f, 0.08f, {}},
    {"SmallLevelsScaledByGain", filled(2048, 0.01f), true, 0.02f, 0.04f, 0.08f, {}},
    {"EmptySpectrum", {}, false, 0.0f, 0.0f, 0.0f, {0.0f}},
    {"OneElement", {0.5f}, false, 0.0f, 0.0f, 0.0f, {0.0f}},
    {"TwoElementsGiveBassOnly", {0.0f, 0.25f}, false, 0.5f, 0.0f, 0.0f, {0.0f}},
    {"ThreeElementsGiveBands", {0.0f, 0.1f, 0.1f}, true, 0.2f, 0.0f, 0.0f, {}},
    {"TwelveElementsHaveNoMid", filled(12, 0.1f), true, 0.2f, 0.0f, 0.0f, {}},
    {"ThirteenElementsHaveMidFromElementTwelve", only(13, 12, 0.1f), true, 0.0f, 0.4f, 0.0f, {}},
    {"OneHundredTwentyHaveNoHigh", filled(120, 0.1f), true, 0.2f, 0.4f, 0.0f, {}},
    {"OneHundredTwentyOneReadElement120ForHigh", only(121, 120, 0.1f), true, 0.0f, 0.0f, 0.8f, {}},
};

class AudioLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(AudioLevels, LevelsAndBands) {
    const LevelCase& c = GetParam();
    FrameContext ctx;
    analyseAudio(c.spectrum.data(), static_cast<int32_t>(c.spectrum.size()), ctx);
    EXPECT_EQ(ctx.audioActive, c.active);
    EXPECT_NEAR(ctx.bass, c.bass, 1e-6);
    EXPECT_NEAR(ctx.mid, c.mid, 1e-6);
    EXPECT_NEAR(ctx.high, c.high, 1e-6);
    for (int j = 0; j < kSpectrumBands && !c.bands.empty(); ++j) {
        // A one-value list stands for a flat result; a longer list needs kSpectrumBands entries,
        // because j runs over them all.
        float expected = c.bands.size() == 1 ? c.bands[0] : c.bands[static_cast<size_t>(j)];
        EXPECT_NEAR(ctx.bands[j], expected, 1e-6) << "band " << j + 1;
    }
    // The 0 to 1 range is checked for the cases without a band list too.
    for (int j = 0; j < kSpectrumBands; ++j) {
        EXPECT_GE(ctx.bands[j], 0.0f);
        EXPECT_LE(ctx.bands[j], 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Audio, AudioLevels, testing::ValuesIn(kLevelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The level 0.01 is low enough that even a gain of 8 gives 0.08, far from the cap at 1, which
// would hide the differences.
TEST(AudioBands, GainRisesFromTwoToEight) {
    // A flat quiet spectrum shows the gain of every band directly.
    auto s = filled(2048, 0.01f);
    FrameContext ctx;
    analyseAudio(s.data(), 2048, ctx);
    EXPECT_NEAR(ctx.bands[0], 0.02f, 1e-6);
    EXPECT_NEAR(ctx.bands[31], 0.08f, 1e-6);
    // Bands 1 to 4 read the same element, so a strict rise there can only come from the gain.
    for (int j = 1; j < kSpectrumBands; ++j) {
        EXPECT_GT(ctx.bands[j], ctx.bands[j - 1]) << "band " << j + 1;
    }
}

} // namespace
} // namespace fx

// A host may write anything into the buffer: a value that is not a finite number counts as silence, so one
// bad element never turns a frame's levels (and the frame) into garbage.
TEST(AudioBands, ValuesThatAreNotNumbersCountAsSilence) {
    const float bad[] = {std::nanf(""), INFINITY, -INFINITY};
    for (float v : bad) {
        std::vector<float> clean(2048, 0.1f), dirty(2048, 0.1f);
        // Steps through elements 0, 97, 194 and on to 2037; 97 lies in the mid range and in band
        // 22. The clean copy gets zeros at the same places, so both averages divide by the same
        // count.
        for (int i = 0; i < 2048; i += 97) {
            clean[size_t(i)] = 0.0f;
            dirty[size_t(i)] = v;
        }
        fx::FrameContext a, b;
        fx::analyseAudio(clean.data(), 2048, a);
        fx::analyseAudio(dirty.data(), 2048, b);
        // Exact equality is intended: a bad value must act just like 0.0f. A NaN that leaked
        // through would fail here, as NaN equals nothing.
        EXPECT_EQ(a.bass, b.bass) << v;
        EXPECT_EQ(a.mid, b.mid) << v;
        EXPECT_EQ(a.high, b.high) << v;
        for (int j = 0; j < fx::kSpectrumBands; ++j) {
            ASSERT_EQ(a.bands[j], b.bands[j]) << v << " band " << j;
        }
    }
}
