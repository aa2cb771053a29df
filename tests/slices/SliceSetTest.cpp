// Same-content comparison of slice sets: what makes the loader publish a new version, and what does not.
#include "slices/SliceSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using fx::SliceSet;

// Every call builds an equal, independent set. The cases lean on these values: slice A's first
// point value is 0, so it can turn into -0.0f, and slice B is on screen 2 and not enabled, so
// setting 1 and true are real changes. A and B differ in each field, so swapping them shows.
SliceSet sample() {
    SliceSet set;
    set.compWidth = 1920;
    set.compHeight = 1080;
    set.screenCount = 2;
    set.presetFile = "Show";
    set.sourcePath = "/presets/Show.xml";
    set.version = 5;
    set.slices.push_back({"A", 1, true, true, {0, 0, 10, 0, 10, 10, 0, 10}});
    set.slices.push_back({"B", 2, false, false, {1, 2, 3, 4, 5, 6}});
    return set;
}

struct ContentCase {
    const char* name;
    // Edits a fresh sample in place; an empty body leaves the two sets equal.
    std::function<void(SliceSet&)> change;
    // The expected answer, whichever of the two sets comes first.
    bool same;
};

// Point values compare without a tolerance: 6 against 6.0001f already counts as different content.
TEST(SliceSet, SameContent) {
    const ContentCase cases[] = {
        {"Unchanged", [](SliceSet&) {}, true},
        {"ScreenCountIsNoContent", [](SliceSet& s) { s.screenCount = 3; }, true},
        {"PresetFileIsNoContent", [](SliceSet& s) { s.presetFile = "Other"; }, true},
        {"IsRectIsNoContent", [](SliceSet& s) { s.slices[0].isRect = false; }, true},
        {"VersionIsNoContent", [](SliceSet& s) { s.version = 9; }, true},
        {"NegativeZeroEqualsZero", [](SliceSet& s) { s.slices[0].points[0] = -0.0f; }, true},
        {"SliceCount", [](SliceSet& s) { s.slices.pop_back(); }, false},
        {"CompWidth", [](SliceSet& s) { s.compWidth = 1280; }, false},
        {"CompHeight", [](SliceSet& s) { s.compHeight = 720; }, false},
        {"SourcePath", [](SliceSet& s) { s.sourcePath = "/presets/show.xml"; }, false},
        {"Name", [](SliceSet& s) { s.slices[1].name = "b"; }, false},
        {"Screen", [](SliceSet& s) { s.slices[1].screen = 1; }, false},
        {"Enabled", [](SliceSet& s) { s.slices[1].enabled = true; }, false},
        {"PointCount", [](SliceSet& s) { s.slices[1].points.resize(4); }, false},
        {"OnePoint", [](SliceSet& s) { s.slices[1].points[5] = 6.0001f; }, false},
        {"SliceOrder", [](SliceSet& s) { std::swap(s.slices[0], s.slices[1]); }, false},
    };
    const SliceSet base = sample();
    for (const ContentCase& c : cases) {
        // Built anew for each case, so no change carries over into the next.
        SliceSet other = sample();
        c.change(other);
        EXPECT_EQ(fx::sameContent(base, other), c.same) << c.name;
        // Catches a comparison that looks at one side only: in PointCount the shorter list, 1 2 3
        // 4, is a prefix of 1 2 3 4 5 6.
        EXPECT_EQ(fx::sameContent(other, base), c.same) << c.name << " (swapped)";
    }
}

// NaN is unequal to itself, so a set holding one differs even from the same object; a shortcut on
// equal addresses would break this.
TEST(SliceSet, NanSizeNeverEqualsItself) {
    SliceSet set = sample();
    set.compWidth = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(fx::sameContent(set, set));
}

TEST(SliceSet, NewSetIsTheEmptySet) {
    // No initialiser is given, so the zeros below must come from the type's own defaults.
    const SliceSet set;
    EXPECT_TRUE(set.slices.empty());
    EXPECT_EQ(set.compWidth, 0.0f);
    EXPECT_EQ(set.compHeight, 0.0f);
    EXPECT_EQ(set.screenCount, 0);
    EXPECT_TRUE(set.presetFile.empty());
    EXPECT_TRUE(set.sourcePath.empty());
    EXPECT_EQ(set.version, 0);
}

} // namespace
