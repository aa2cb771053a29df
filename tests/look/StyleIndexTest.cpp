// The "Style" value as a row of the style table: any number the host stored picks a real row.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "look/ParamRounding.h"
#include "look/StyleTable.h"

namespace fx {
namespace {

struct StyleIndexCase {
    const char* name;
    float value;
    int index;
};

const StyleIndexCase kStyleIndexCases[] = {
    {"first", 0.0f, 0},
    {"element", 5.0f, 5},
    {"last", 27.0f, 27},
    {"halfRoundsAway", 4.5f, 5},
    {"belowHalf", 4.49f, 4},
    {"negative", -3.0f, 0},
    {"pastTheLast", 40.0f, 27},
    {"farPastTheLast", 1.0e9f, 27},
    {"beyondIntRange", 3.0e9f, 27},
    {"hugeOptionIndex", 1.0e30f, 27},
    {"notANumber", std::numeric_limits<float>::quiet_NaN(), 0},
};

TEST(StyleIndex, EveryStoredValuePicksARow) {
    for (const StyleIndexCase& c : kStyleIndexCases) {
        EXPECT_EQ(optionIndex(c.value, kStyleCount), c.index) << c.name;
    }
}

} // namespace
} // namespace fx
