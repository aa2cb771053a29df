// glowbound-slices --set: the parameters it offers are the ones a host sees, and each named value lands in
// the row of the plugin's store that the name means, with glowbound-render's value rules.
#include "tools/glowbound-slices/OutlineParams.h"

#include "host/PluginHost.h"
#include "shell/ParamRows.h"
#include "shell/ParamTable.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const std::string kPlugin = std::string(GLOWBOUND_BUILD_DIR) + "/Glowbound.so";

// Each offered parameter is, by host index, what the plugin library answers a host's queries with.
TEST(OutlineParams, AreThePluginsAsAHostSeesThem) {
    host::PluginHost h;
    std::string error;
    ASSERT_TRUE(h.load(kPlugin, &error)) << error;
    ASSERT_TRUE(h.initialise());
    const std::vector<host::ParamInfo> hostSees = h.params();
    ASSERT_FALSE(fx::tool::outlineParams().empty());
    for (const host::ParamInfo& p : fx::tool::outlineParams()) {
        ASSERT_LT(p.index, hostSees.size()) << p.name;
        const host::ParamInfo& q = hostSees[p.index];
        EXPECT_EQ(p.name, q.name) << "host index " << p.index;
        EXPECT_EQ(p.type, q.type) << p.name;
        EXPECT_EQ(p.range.min, q.range.min) << p.name;
        EXPECT_EQ(p.range.max, q.range.max) << p.name;
        EXPECT_EQ(p.group, q.group) << p.name;
        EXPECT_EQ(p.defaultValue, q.defaultValue) << p.name;
        ASSERT_EQ(p.elements.size(), q.elements.size()) << p.name;
        for (size_t e = 0; e < p.elements.size(); ++e) {
            EXPECT_EQ(p.elements[e].name, q.elements[e].name) << p.name;
            EXPECT_EQ(p.elements[e].value, q.elements[e].value) << p.name;
        }
    }
}

struct Setting {
    const char* name;
    const char* value;
    int row;             // the row the value lands in
    float expected;      // its value there
    const char* text;    // text rows: the stored text instead
    const char* refusal; // a piece of the message; null: accepted
};

void PrintTo(const Setting& c, std::ostream* os) {
    *os << c.name << "=" << c.value;
}

const Setting kSettings[] = {
    {"Slices", "grid", fx::row::Slices, 1.0f, nullptr, nullptr},
    {"Screen", "3", fx::row::Screen, 3.0f, nullptr, nullptr}, // the choice named "3"
    {"Style", "Cyber HUD", fx::row::Style, 27.0f, nullptr, nullptr},
    {"Grid Columns", "7", fx::row::GridColumns, 7.0f, nullptr, nullptr},
    {"Grid Gap", "10", fx::row::GridGap, 10.0f, nullptr, nullptr},
    {"Join Borders", "on", fx::row::JoinBorders, 1.0f, nullptr, nullptr},
    {"corner radius", "12", fx::row::CornerRadius, 12.0f, nullptr, nullptr},
    {"Glow Size", "30", fx::row::GlowSize, 30.0f, nullptr, nullptr},
    {"Name Filter", "Back*", fx::row::NameFilter, 0.0f, "Back*", nullptr},
    {"Speed", "2", fx::row::Speed, 1.0f, nullptr, "no parameter \"Speed\" shapes the outlines"},
    {"Colors", "Fire", fx::row::Colors, 0.0f, nullptr, "shapes the outlines"}, // an option, but no shaper
    {"Preset File", "x.xml", fx::row::PresetFile, 0.0f, "", "shapes the outlines"},
    {"Size", "0", fx::row::Size, 10.0f, nullptr, "\"Size\" takes a number from 1 to 200"},
    {"Slices", "Sideways", fx::row::Slices, 0.0f, nullptr, "is not a choice of \"Slices\""},
    {"Grid Columns", "7.5", fx::row::GridColumns, 4.0f, nullptr, "a whole number"},
    {"Join Borders", "2", fx::row::JoinBorders, 0.0f, nullptr, "a switch"},
};

class Sets : public ::testing::TestWithParam<Setting> {};

TEST_P(Sets, TheRowTheNameMeans) {
    const Setting& c = GetParam();
    fx::ParamStore store(fx::glowboundDescriptor());
    std::string problem;
    const bool accepted = fx::tool::setParamByName(store, c.name, c.value, problem);
    if (c.refusal == nullptr) {
        EXPECT_TRUE(accepted) << problem;
    } else {
        EXPECT_FALSE(accepted);
        EXPECT_NE(problem.find(c.refusal), std::string::npos) << "got: " << problem;
    }
    if (c.text != nullptr)
        EXPECT_EQ(store.textCopy(c.row), c.text);
    else
        EXPECT_EQ(store.value(c.row), c.expected); // a refused value leaves the default
}

INSTANTIATE_TEST_SUITE_P(Pairs, Sets, ::testing::ValuesIn(kSettings));

} // namespace
