// Parameters by display name, resolved against what the Glowbound library reports: options by element name,
// switches, colours, ranges, and messages that point at the close matches.
#include "host/ParamByName.h"
#include "slices/TestFiles.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const std::string kPlugin = std::string(GLOWBOUND_BUILD_DIR) + "/Glowbound.so";

// Loads the plugin once per suite and shares its parameter list among that suite's tests.
// GoogleTest runs this set-up again for Resolves and IsRefused, which derive from it, so each
// suite fills and frees the same static pointer in turn. Tests only read the list.
class GlowboundParams : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        host::PluginHost h;
        std::string error;
        ASSERT_TRUE(h.load(kPlugin, &error)) << error;
        ASSERT_TRUE(h.initialise());
        // The list goes on the heap because h is destroyed when this function returns, while the
        // tests need the parameters until tear-down.
        params = new std::vector<host::ParamInfo>(h.params());
    }
    static void TearDownTestSuite() {
        delete params;
        params = nullptr;
    }
    // Matches the exact spelling, unlike the lookup under test. A name the plugin does not report
    // throws, which fails the test instead of comparing with a wrong parameter. The reference is
    // valid until tear-down.
    static const host::ParamInfo& named(const std::string& name) {
        for (const host::ParamInfo& p : *params)
            if (p.name == name)
                return p;
        throw std::runtime_error("no parameter " + name);
    }
    static std::vector<host::ParamInfo>* params;
};
std::vector<host::ParamInfo>* GlowboundParams::params = nullptr;

struct Resolved {
    const char* name;
    const char* value;
    const char* param;         // the parameter written first
    std::vector<float> floats; // empty: a text
};

// GoogleTest finds this by argument type, so it must stay in the namespace of Resolved. A failing
// row then shows as "Style=Cyber HUD".
void PrintTo(const Resolved& c, std::ostream* os) {
    *os << c.name << "=" << c.value;
}

// The last row has blanks around both name and number, and both must be ignored. The fractions
// 12.5, 0.25 and 0.5 are exact in binary, so the floats can be compared without a tolerance.
const Resolved kResolved[] = {
    {"Style", "Cyber HUD", "Style", {27.0f}},
    {"style", "cyber hud", "Style", {27.0f}}, // names and choices without regard to letter case
    {"Style", "19", "Style", {19.0f}},        // an option by its element value
    {"Slices", "Grid", "Slices", {1.0f}},
    {"Screen", "3", "Screen", {3.0f}}, // a choice named by a number is found by name first
    {"Frame Only", "on", "Frame Only", {1.0f}},
    {"Frame Only", "OFF", "Frame Only", {0.0f}},
    {"Intro On Start", "true", "Intro On Start", {1.0f}},
    {"Reload Slices", "on", "Reload Slices", {1.0f}},
    {"Grid Columns", "7", "Grid Columns", {7.0f}},
    {"Size", "12.5", "Size", {12.5f}},
    {"Speed", "-12", "Speed", {-12.0f}},     // the ends of a range are in it
    {"Color A", "0.25", "Color A", {0.25f}}, // a plain number on a colour is its hue
    {"Color A_alpha", "0.5", "Color A_alpha", {0.5f}},
    {"Name Filter", "Backdrop*", "Name Filter", {}},
    {" Size ", " 3 ", "Size", {3.0f}},
};

// WithParamInterface adds only the row. TestWithParam would bring in a second ::testing::Test base
// beside the fixture's.
class Resolves : public GlowboundParams, public ::testing::WithParamInterface<Resolved> {};

TEST_P(Resolves, ToTheNamedParameter) {
    const Resolved& c = GetParam();
    host::ParamWrite w;
    std::string problem;
    ASSERT_TRUE(host::resolveParam(*params, {c.name, c.value, "--set"}, w, problem)) << problem;
    EXPECT_EQ(w.index, named(c.param).index);
    if (c.floats.empty()) {
        EXPECT_TRUE(w.isText);
        EXPECT_EQ(w.text, c.value);
    } else {
        // Comparing whole vectors checks the count too: "Color A" given as 0.25 must write one
        // float, not the three a hex colour writes.
        EXPECT_EQ(w.floats, c.floats);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, Resolves, ::testing::ValuesIn(kResolved));

// A colour written as its default #RRGGBB gives exactly the hue, saturation and brightness the plugin reports
// as that colour's defaults, so the tool converts colours as the plugin does.
TEST_F(GlowboundParams, ColourByHexMatchesThePluginsOwnDefaults) {
    for (const auto& [name, hex] : {std::pair{"Color A", "#00E5FF"}, std::pair{"Color B", "#ff2bd6"}}) {
        host::ParamWrite w;
        std::string problem;
        ASSERT_TRUE(host::resolveParam(*params, {name, hex, "--set"}, w, problem)) << problem;
        // Stops the test here on a wrong count, since the checks below index all three floats.
        ASSERT_EQ(w.floats.size(), 3u);
        EXPECT_EQ(w.index, named(name).index);
        const std::string base = name;
        // Worked example: #00E5FF is red 0, green 229, blue 255, so the hue is (4 - 229/255) / 6,
        // about 0.517 of a turn, with full saturation and brightness. The division is not exact in
        // floats, hence the tolerance.
        EXPECT_NEAR(w.floats[0], named(base).defaultValue, 1e-6) << name;
        EXPECT_NEAR(w.floats[1], named(base + "_saturation").defaultValue, 1e-6) << name;
        EXPECT_NEAR(w.floats[2], named(base + "_brightness").defaultValue, 1e-6) << name;
    }
}

struct Refused {
    const char* name;
    const char* value;
    std::vector<const char*> message; // pieces the message holds
};

void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.name << "=" << c.value;
}

// Each row breaks one rule. "1e400" is well formed but overflows a double, an empty value must not
// pass as 0, "#12345" is a digit short, and "#GG0000" has the right length but no hex digits.
// "Wobble" resembles no parameter, so its message points at the list instead.
const Refused kRefused[] = {
    {"Colour A", "#FFFFFF", {"no parameter is called \"Colour A\"", "did you mean \"Color A\""}},
    {"Styl", "Fire", {"did you mean \"Style\""}},
    {"Wobble", "1", {"--list-params"}},
    {"Style", "Cyber HID", {"not a choice of \"Style\"", "\"Cyber HUD\""}},
    {"Style", "28", {"not a choice of \"Style\""}}, // one past the last element
    {"Reveal Mode", "Sideways", {"it takes \"Draw\", \"From Middle\" or \"Fade\""}},
    {"Frame Only", "maybe", {"switch: on or off"}},
    {"Grid Columns", "7.5", {"a whole number from 1 to 64"}},
    {"Grid Columns", "65", {"from 1 to 64"}},
    {"Size", "abc", {"a number from 1 to 200"}},
    {"Size", "1e400", {"a number"}},
    {"Size", "", {"a number"}},
    {"Color A", "#12345", {"a colour as #RRGGBB"}},
    {"Color A", "#GG0000", {"a colour as #RRGGBB"}},
    {"Audio FFT", "1", {"the host fills it"}},
};

class IsRefused : public GlowboundParams, public ::testing::WithParamInterface<Refused> {};

TEST_P(IsRefused, WithAMessage) {
    host::ParamWrite w;
    std::string problem;
    // EXPECT rather than ASSERT, so the message is still checked if the value is wrongly accepted.
    EXPECT_FALSE(host::resolveParam(*params, {GetParam().name, GetParam().value, "--set"}, w, problem));
    for (const char* piece : GetParam().message)
        EXPECT_NE(problem.find(piece), std::string::npos) << "\"" << piece << "\" missing in: " << problem;
}

INSTANTIATE_TEST_SUITE_P(Pairs, IsRefused, ::testing::ValuesIn(kRefused));

// Only the first "=" separates, so "a=b" survives as a value. Outer blanks and enclosing double
// quotes are dropped, and a missing "=" or an empty name is refused.
TEST(NamedValues, SplitAtTheFirstEqualsSign) {
    host::NamedValue nv;
    ASSERT_TRUE(host::splitNameValue(" Name Filter = a=b ", "--set", nv));
    EXPECT_EQ(nv.name, "Name Filter");
    EXPECT_EQ(nv.value, "a=b");
    ASSERT_TRUE(host::splitNameValue("Style=\"Cyber HUD\"", "--set", nv));
    EXPECT_EQ(nv.value, "Cyber HUD");
    EXPECT_FALSE(host::splitNameValue("Style", "--set", nv));
    EXPECT_FALSE(host::splitNameValue("=Fire", "--set", nv));
}

TEST(NamedValues, ParamsFileSkipsCommentsAndNamesTheBadLine) {
    fxtest::TempTree tree;
    tree.write("good.txt", "# the look\n\nStyle = Cyber HUD\n  Glow=2\r\n");
    tree.write("bad.txt", "Style=Fire\nGlow 2\n");
    std::vector<host::NamedValue> pairs;
    std::string problem;
    ASSERT_TRUE(host::readNamedValues(tree.root() + "/good.txt", pairs, problem)) << problem;
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].name, "Style");
    EXPECT_EQ(pairs[0].value, "Cyber HUD");
    EXPECT_EQ(pairs[1].value, "2");
    EXPECT_EQ(pairs[1].origin, tree.root() + "/good.txt:4");
    EXPECT_FALSE(host::readNamedValues(tree.root() + "/bad.txt", pairs, problem));
    EXPECT_NE(problem.find("bad.txt:2: expected NAME=VALUE"), std::string::npos) << problem;
    EXPECT_FALSE(host::readNamedValues(tree.root() + "/none.txt", pairs, problem));
}

// The order of the result matters: the full match comes first, then the names that contain the
// word. "Stlye" finds "Style" despite two swapped letters, and a word close to nothing gives an
// empty list.
TEST(NamedValues, CloseMatchesBestFirst) {
    const std::vector<std::string> names = {"Size", "Glow Size", "Style", "Corner Size", "Glow"};
    EXPECT_EQ(host::closeMatches("size", names),
              (std::vector<std::string>{"Size", "Glow Size", "Corner Size"}));
    EXPECT_EQ(host::closeMatches("Stlye", names), (std::vector<std::string>{"Style"}));
    EXPECT_TRUE(host::closeMatches("Brightness", names).empty());
}

} // namespace
