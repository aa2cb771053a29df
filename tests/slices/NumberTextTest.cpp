// Number conversions agree with the C library in the "C" locale, also while the process runs with a comma
// locale.
#include "slices/NumberText.h"

#include "slices/PresetReader.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Bit-exact equality, NaNs of either sign counted equal (atof's NaN sign is of no use to anyone).
bool sameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The C library's answer; the tests run in the "C" locale unless they switch it themselves. strtod is how C
// defines atof, and it is the C99 one on Windows too, where the system's own atof knows no hex, inf or nan;
// no conversion means +0 (MinGW's strtod keeps a lone sign there).
double cAtof(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? 0.0 : value;
}

const std::vector<std::string> kDoubleTexts = {
    "0",
    "1",
    "-1",
    "+1",
    "1.5",
    "-0",
    "-0.0",
    ".5",
    "-.5",
    "5.",
    "1e3",
    "1E3",
    "1e+3",
    "1e-3",
    "1e",
    "1e+",
    "1e-",
    "1.e2",
    "  42",
    "\t\n\v\f\r7",
    "12abc",
    "abc",
    "",
    "-",
    "+",
    "--1",
    "+-1",
    "-+1",
    ".",
    "-.",
    "1.26361846923828125e-05",
    "-7.152557373046875e-07",
    "3.809351483141654171e-06",
    "0.4000000000000000222",
    "371",
    "-0.00030517578125",
    "1,5",
    "1 5",
    "0x10",
    "0X1A",
    "0x1p3",
    "0x.8",
    "0x1.8p1",
    "-0x10",
    "0x",
    "0xg",
    "0x.",
    "0x.p1",
    "0x1p",
    "inf",
    "-inf",
    "INF",
    "infinity",
    "Infinity",
    "infinit",
    "nan",
    "-nan",
    "NaN",
    "nan(123)",
    "nan(",
    "1e308",
    "1e309",
    "-1e309",
    "1e-320",
    "1e-330",
    "-1e-330",
    "2.4703282292062327e-324",
    "2.4703282292062328e-324",
    "0.000000000000000000000000000000000000001e-300",
    "123456789012345678901234567890",
    "1e99999999999999999999",
    "1e-99999999999999999999",
    "0e99999",
    "0x1p99999",
    "0x1p-99999",
    "3.4028235e38",
    "3.4028236e38",
    "1e39",
    "16777217",
    "0.1",
    "100000000000000000000000e-20",
    "00001",
    "1_000",
};

TEST(NumberText, ParseDoubleMatchesAtofOnEveryForm) {
    for (const std::string& text : kDoubleTexts) {
        const double expected = cAtof(text);
        EXPECT_TRUE(sameDouble(fx::parseDouble(text), expected))
            << "\"" << text << "\": got " << fx::parseDouble(text) << ", atof " << expected;
    }
}

// Stops at the end of the view, not at a terminating zero.
TEST(NumberText, ParseDoubleReadsOnlyItsView) {
    const std::string text = "12345";
    EXPECT_EQ(fx::parseDouble(std::string_view(text).substr(0, 2)), 12.0);
    EXPECT_EQ(fx::parseDouble(std::string_view(text).substr(0, 0)), 0.0);
}

TEST(NumberText, ParseDoubleMatchesAtofOnRandomTexts) {
    const unsigned seed = 20240611u;
    std::mt19937 rng(seed);
    const char alphabet[] = "0123456789.eE+-xXpPaAfFinINn \t";
    std::uniform_int_distribution<int> length(0, 14);
    std::uniform_int_distribution<int> pick(0, int(sizeof alphabet) - 2);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(rng); n > 0; --n)
            text += alphabet[pick(rng)];
        ASSERT_TRUE(sameDouble(fx::parseDouble(text), cAtof(text)))
            << "\"" << text << "\" (seed " << seed << ")";
    }
}

TEST(NumberText, ParseDoubleMatchesAtofOnRandomNumbers) {
    const unsigned seed = 77u;
    std::mt19937_64 rng(seed);
    for (int i = 0; i < 20000; ++i) {
        double value;
        const uint64_t bits = rng();
        std::memcpy(&value, &bits, sizeof value);
        char text[64];
        std::snprintf(text, sizeof text, i % 2 ? "%.17g" : "%.9g", value);
        ASSERT_TRUE(sameDouble(fx::parseDouble(text), cAtof(text))) << text << " (seed " << seed << ")";
    }
}

struct UnsignedCase {
    const char* text;
    int base;
};

TEST(NumberText, ParseUnsignedMatchesStrtoul) {
    const UnsignedCase cases[] = {
        {"65", 10},
        {"0041", 10},
        {" 65", 10},
        {"+65", 10},
        {"-1", 10},
        {"-0", 10},
        {"65x", 10},
        {"", 10},
        {"x", 10},
        {"41", 16},
        {"0x41", 16},
        {"0X41", 16},
        {"0x", 16},
        {"0xg", 16},
        {"fF", 16},
        {"-41", 16},
        {"99999999999999999999999", 10},
        {"ffffffffffffffffff", 16},
        {"1F600", 16},
        {"110000", 16},
        {"12a", 10},
        {"g", 16},
    };
    for (const UnsignedCase& c : cases) {
        EXPECT_EQ(fx::parseUnsigned(c.text, c.base), std::strtoul(c.text, nullptr, c.base))
            << "\"" << c.text << "\" base " << c.base;
    }
}

// A host may run with a comma decimal separator; "1.5" must still read 1.5. Uses the first comma locale the
// machine has; the C library's own atof then reads "1.5" as 1, which shows the locale took effect.
TEST(NumberText, DecimalPointHoldsUnderACommaLocale) {
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8",  "de_DE",       "fr_FR.UTF-8",
                                "fr_FR.utf8",  "fr_FR",       "nl_NL.UTF-8", "ru_RU.UTF-8",
                                "es_ES.UTF-8", "it_IT.UTF-8", "pt_BR.UTF-8"};
    // The build makes one into build/locales when the machine has the locale sources.
    const std::string built = std::string(GLOWBOUND_BUILD_DIR) + "/locales";
#ifndef _WIN32
    if (!std::getenv("LOCPATH") && access(built.c_str(), F_OK) == 0)
        setenv("LOCPATH", built.c_str(), 1);
#endif
    const char* chosen = nullptr;
    for (const char* name : candidates) {
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    }
    if (!chosen)
        GTEST_SKIP()
            << "no locale with a comma decimal separator is installed (tried de_DE, fr_FR, nl_NL, ru_RU, "
               "es_ES, it_IT, pt_BR); generate one with localedef and point LOCPATH at it to run this";
    const bool commaActive = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    const double libraryReads = std::atof("1.5");
    const double oursReads = fx::parseDouble("1.5");
    const double oursComma = fx::parseDouble("1,5");
    fx::SliceSet set;
    const bool read = fx::readPreset(
        R"(<ScreenSetup><CurrentCompositionTextureSize width="1920.5" height="1.08e3"/><screens><Screen><layers>)"
        R"(<Slice><InputRect><v x="0.25" y="1.5"/><v x="100.5" y="1.5"/><v x="100.5" y="50.75"/></InputRect></Slice>)"
        R"(</layers></Screen></screens></ScreenSetup>)",
        set);
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(commaActive) << chosen;
    EXPECT_EQ(libraryReads, 1.0) << "the locale should have changed what atof reads";
    EXPECT_EQ(oursReads, 1.5);
    EXPECT_EQ(oursComma, 1.0);
    ASSERT_TRUE(read);
    EXPECT_EQ(set.compWidth, 1920.5f);
    EXPECT_EQ(set.compHeight, 1080.0f);
    ASSERT_EQ(set.slices.size(), 1u);
    EXPECT_EQ(set.slices[0].points, (std::vector<float>{0.25f, 1.5f, 100.5f, 1.5f, 100.5f, 50.75f}));
}

} // namespace
