// Whole-number and option values as the frame reads them: every number a host may send gives one answer.
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "look/ParamRounding.h"

namespace fx {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kIntMax = 2147483647;
constexpr int32_t kIntMin = -2147483647 - 1;

// Each value as a whole number and as an element of a 28-element option ("Style") and a 5-element one
// ("Center Mark").
struct RoundCase {
    const char* name;
    float value;
    int32_t whole;
    int32_t of28;
    int32_t of5;
};

const RoundCase kRoundCases[] = {
    {"HugeNegative", -1e9f, -1000000000, 0, 0},
    {"PastTheIntRangeNegative", -1e20f, kIntMin, 0, 0},
    {"NegativeHalf", -2.5f, -3, 0, 0},
    {"MinusAHalf", -0.5f, -1, 0, 0},
    {"NegativeBelowHalf", -0.49f, 0, 0, 0},
    {"Zero", 0.0f, 0, 0, 0},
    {"BelowHalf", 0.49f, 0, 0, 0},
    {"JustBelowHalf", 0.49999997f, 0, 0, 0},
    {"Half", 0.5f, 1, 1, 1},
    {"HalfUp", 2.5f, 3, 3, 3},
    {"LastOfFive", 4.4f, 4, 4, 4},
    {"PastTheLastOfFive", 4.5f, 5, 5, 4},
    {"LastOfTwentyEight", 27.0f, 27, 27, 4},
    {"HalfPastTheLast", 27.5f, 28, 27, 4},
    {"Huge", 1e9f, 1000000000, 27, 4},
    {"PastTheIntRange", 1e20f, kIntMax, 27, 4},
    {"Infinite", kInf, kIntMax, 27, 4},
    {"NotANumber", kNaN, 0, 0, 0},
};

class Rounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(Rounding, WholeNumberHalfAwayFromZero) {
    EXPECT_EQ(roundParam(GetParam().value), GetParam().whole);
}

TEST_P(Rounding, OptionHalfAwayFromZeroThenBounded) {
    EXPECT_EQ(optionIndex(GetParam().value, 28), GetParam().of28);
    EXPECT_EQ(optionIndex(GetParam().value, 5), GetParam().of5);
}

INSTANTIATE_TEST_SUITE_P(Look, Rounding, ::testing::ValuesIn(kRoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rounding, OptionWithoutElementsPicksTheFirst) {
    EXPECT_EQ(optionIndex(3.0f, 0), 0);
    EXPECT_EQ(optionIndex(3.0f, 1), 0);
}

} // namespace
} // namespace fx
