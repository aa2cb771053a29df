// Row numbers and display names: the code reads parameters by row constant, the host shows them by name.
#include "shell/ParamRows.h"
#include "shell/ParamTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace fx {
namespace {

struct NamedRow {
    int row;
    const char* name; // the display name the host shows
};

// Every row constant with the parameter it must name. Two rows of the same kind and default ("Glow" and
// "Brightness", "Slice From" and "Slice To") would swap unnoticed by any test of values alone.
const NamedRow kNamedRows[] = {
    {row::Slices, "Slices"},
    {row::Screen, "Screen"},
    {row::SliceFrom, "Slice From"},
    {row::SliceTo, "Slice To"},
    {row::NameFilter, "Name Filter"},
    {row::GridColumns, "Grid Columns"},
    {row::GridRows, "Grid Rows"},
    {row::GridGap, "Grid Gap"},
    {row::PresetFile, "Preset File"},
    {row::ReloadSlices, "Reload Slices"},
    {row::Style, "Style"},
    {row::Colors, "Colors"},
    {row::ColorA, "Color A"},
    {row::ColorB, "Color B"},
    {row::Size, "Size"},
    {row::Thickness, "Thickness"},
    {row::Inset, "Inset"},
    {row::CornerSize, "Corner Size"},
    {row::EffectHeight, "Effect Height"},
    {row::Detail, "Detail"},
    {row::Speed, "Speed"},
    {row::BpmSync, "BPM Sync"},
    {row::AnimationSpeed, "Animation Speed"},
    {row::Energy, "Energy"},
    {row::Flicker, "Flicker"},
    {row::ColorSpeed, "Color Speed"},
    {row::AudioReact, "Audio React"},
    {row::Reveal, "Reveal"},
    {row::RevealMode, "Reveal Mode"},
    {row::IntroOnStart, "Intro On Start"},
    {row::IntroTime, "Intro Time"},
    {row::CenterMark, "Center Mark"},
    {row::CenterSize, "Center Size"},
    {row::Glow, "Glow"},
    {row::GlowSize, "Glow Size"},
    {row::HotCore, "Hot Core"},
    {row::Brightness, "Brightness"},
    {row::FxOpacity, "FX Opacity"},
    {row::JoinBorders, "Join Borders"},
    {row::CornerRadius, "Corner Radius"},
    {row::FrameOnly, "Frame Only"},
    {row::SourceMix, "Source Mix"},
};

TEST(ParamRows, EveryConstantNamesItsRow) {
    const PluginDescriptor& d = glowboundDescriptor();
    ASSERT_EQ(d.count, row::Count);
    for (const NamedRow& r : kNamedRows) {
        ASSERT_GE(r.row, 0) << r.name;
        ASSERT_LT(r.row, d.count) << r.name;
        EXPECT_STREQ(d.table[r.row].name, r.name) << "row " << r.row;
    }
}

// The list above holds every row once, so no constant is left unchecked.
TEST(ParamRows, EveryRowHasOneConstant) {
    std::set<int> rows;
    for (const NamedRow& r : kNamedRows) {
        EXPECT_TRUE(rows.insert(r.row).second) << r.name << " shares row " << r.row;
    }
    EXPECT_EQ(rows.size(), size_t(row::Count));
}

} // namespace
} // namespace fx
