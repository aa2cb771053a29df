// The preset reader on real files saved by the host: counts, screens, names, flags and exact coordinates.
#include "slices/PresetReader.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using fx::SliceSet;

// What one real file must give: totals over the whole set, plus an optional closer look at single
// slices.
struct RealPresetCase {
    const char* name;
    const char* file;
    bool inTestData; // copied into the repository (MIT); the others come from the real-presets folder
    int screenCount;
    float compWidth;
    float compHeight;
    const char* presetFile;
    // Maps a screen number to its slice count. A screen without slices must be left out, because
    // the test builds its own map from the slices it meets.
    std::map<int, int> slicesPerScreen;
    int disabled;
    int rects;
    // Returns nothing so that ASSERT macros can be used inside. A failed one leaves the function
    // early, before a missing slice is dereferenced. It may be null when the totals say enough.
    std::function<void(const SliceSet&)> details;
};

// Gives the first match in file order, or null. The screen is part of the search because a name
// alone need not be unique across screens. The pointer refers into the set, so it is valid while
// the set lives and its slices are not changed.
const fx::Slice* byName(const SliceSet& set, const std::string& name, int screen) {
    for (const fx::Slice& s : set.slices) {
        if (s.name == name && s.screen == screen)
            return &s;
    }
    return nullptr;
}

// For files outside the repository, call it after checking haveRealPresets, as the test below
// does.
std::string load(const RealPresetCase& c) {
    return fxtest::readText(c.inTestData ? fxtest::dataFile(c.file) : fxtest::realPresetFile(c.file));
}

// The figures in a row must agree with each other. For the four-screen file, 5 + 20 + 6 + 7 gives
// 38 slices, which are 31 polygons and 7 rectangles, and the 6 disabled ones are those of screen
// 3. The two preference files hold no screens, just the name of a preset.
std::vector<RealPresetCase> realCases() {
    return {
        {"PreferencesPointingAt2Faces",
         "arena-7.13.2_prefs-AdvancedOutput_pointer-only.xml",
         false,
         0,
         0,
         0,
         "2 Faces",
         {},
         0,
         0,
         nullptr},
        {"PreferencesPointingAtMissingPreset",
         "arena-7.21.3_prefs-AdvancedOutput_pointer-only.xml",
         true,
         0,
         0,
         0,
         "211024-all",
         {},
         0,
         0,
         nullptr},
        {"WarpedSliceBesideAMask",
         "arena-7.13.2_decke-flaeche_slice-plus-mask-contour.xml",
         false,
         1,
         1920,
         1080,
         "",
         {{1, 1}},
         0,
         1,
         [](const SliceSet& set) {
             // The mask's own shape sits in ShapeObject, not in an InputContour: it must not become a slice.
             const fx::Slice* s = byName(set, "Slice 2", 1);
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->points, (std::vector<float>{371, 176, 1920, 176, 1920, 1080, 371, 1080}));
         }},
        {"PolygonsOnFourScreens",
         "arena-7.13.2_2-faces_polygons-4-screens-disabled.xml",
         false,
         4,
         1920,
         1080,
         "",
         {{1, 5}, {2, 20}, {3, 6}, {4, 7}},
         6,
         7,
         [](const SliceSet& set) {
             // Contour points sit one level deeper (InputContour > points > v) beside a bounding-box
             // InputRect.
             const fx::Slice* face = byName(set, "Face Main", 1);
             ASSERT_NE(face, nullptr);
             // Stops here on a wrong count, since the lines below index into the points.
             ASSERT_EQ(face->points.size(), 27u * 2);
             EXPECT_FALSE(face->isRect);
             EXPECT_EQ(face->points[0], 850.9090576171875f);
             EXPECT_EQ(face->points[1], 993.22314453125f);
             EXPECT_EQ(face->points[2], 797.3553466796875f);
             const fx::Slice* p9 = byName(set, "Polygon 9", 2);
             ASSERT_NE(p9, nullptr);
             ASSERT_EQ(p9->points.size(), 9u * 2);
             // Indices 16 and 17 are the x and y of the ninth and last point, so a contour cut
             // short or wrongly closed would show here.
             EXPECT_EQ(p9->points[16], 934.21484375f);
             EXPECT_EQ(p9->points[17], 790.9090576171875f);
             // Polygons are stored out of order; the set keeps file order.
             EXPECT_EQ(set.slices[6].name, "Polygon 9");
             // Indices run over the whole set. Screen 1 takes 0 to 4, so 6 and 8 are the second
             // and fourth slices of screen 2, where Polygon 9 comes before Polygon 1.
             EXPECT_EQ(set.slices[8].name, "Polygon 1");
             // Every slice of the third screen is disabled, and only those.
             for (const fx::Slice& s : set.slices)
                 EXPECT_EQ(s.enabled, s.screen != 3) << s.name;
             const fx::Slice* whole = byName(set, "Front Whole Canvas", 4);
             ASSERT_NE(whole, nullptr);
             EXPECT_TRUE(whole->isRect);
             EXPECT_EQ(whole->points, (std::vector<float>{0, 0, 1920, 0, 1920, 1080, 0, 1080}));
             size_t points = 0;
             for (const fx::Slice& s : set.slices)
                 points += s.points.size() / 2;
             // Sums to 325 points. A closing point left in, or a contour replaced by its
             // four-corner bounding rectangle, would change the total even if the slice counts
             // still match.
             EXPECT_EQ(points, 297u + 7u * 4u) << "31 polygon contours and 7 rectangles";
         }},
        {"RotatedRectanglesOnATallComposition",
         "arena-7.17.3_amk-led-4000x8800_rotated-rect-slices.xml",
         false,
         2,
         4000,
         8800,
         "",
         {{1, 12}, {2, 15}},
         0,
         27,
         [](const SliceSet& set) {
             const fx::Slice* tira = byName(set, "TIRA 4", 2);
             ASSERT_NE(tira, nullptr);
             EXPECT_TRUE(tira->isRect) << "stored already rotated, still a rectangle";
             ASSERT_EQ(tira->points.size(), 8u);
             // The expected numbers are rounded to two decimals, hence the tolerance. Index 3 is
             // the y of the second corner.
             EXPECT_NEAR(tira->points[0], 182.10f, 0.01f);
             EXPECT_NEAR(tira->points[3], 250.53f, 0.01f);
             const fx::Slice* totem = byName(set, "TOTEM R3", 1);
             ASSERT_NE(totem, nullptr);
             // The first side runs about 642 units along y while x moves by less than 0.02, so the
             // rectangle is stored turned by a quarter. The corners must keep the file's order and
             // not be sorted to start at the top left.
             EXPECT_EQ(totem->points,
                       (std::vector<float>{3434.07373046875f, 8012.6337890625f, 3434.0908203125f,
                                           7370.6318359375f, 3673.09033203125f, 7370.6376953125f,
                                           3673.0732421875f, 8012.6396484375f}));
             // Exponent notation inside a rotated rectangle (positive orientation).
             const fx::Slice* vip = byName(set, "VIP L2", 2);
             ASSERT_NE(vip, nullptr);
             EXPECT_TRUE(vip->isRect);
             // The x of the fourth corner is a tiny negative number. It must come through as it
             // is, neither rounded to zero nor cut off at the exponent.
             EXPECT_EQ(vip->points[6], -4.57763671875e-05f);
             EXPECT_EQ(vip->points[7], 2038.9044189453125f);
             EXPECT_EQ(set.slices.front().name, "TOTEM R3");
             EXPECT_EQ(set.slices.back().name, "VIP L1");
         }},
        {"LedScreensAreNoScreens",
         "arena-7.22.9_dmx-lumiverses_3-dmxscreens-pixel-slices.xml",
         true,
         0,
         1920,
         1080,
         "",
         {},
         0,
         0,
         nullptr},
    };
}

// Test names carry the row name, not a dump of the row.
void PrintTo(const RealPresetCase& c, std::ostream* os) {
    *os << c.name;
}

class RealPresetTest : public testing::TestWithParam<RealPresetCase> {};

// Reads one file and compares its totals, then hands the set to the row's own checks.
TEST_P(RealPresetTest, ReadsWhatTheFileHolds) {
    const RealPresetCase& c = GetParam();
    // Files kept in the repository are tested on any machine. The others need a separate folder,
    // and without it the row is skipped and not failed.
    if (!c.inTestData && !fxtest::haveRealPresets())
        GTEST_SKIP() << "the real preset folder " << GLOWBOUND_REAL_PRESETS << " is absent";
    const std::string text = load(c);
    SliceSet set;
    ASSERT_TRUE(fx::readPreset(text, set));
    std::string why;
    EXPECT_TRUE(fx::checkReadInvariants(set, &why)) << why;
    EXPECT_EQ(set.screenCount, c.screenCount);
    EXPECT_EQ(set.compWidth, c.compWidth);
    EXPECT_EQ(set.compHeight, c.compHeight);
    EXPECT_EQ(set.presetFile, c.presetFile);
    std::map<int, int> perScreen;
    int disabled = 0, rects = 0;
    for (const fx::Slice& s : set.slices) {
        ++perScreen[s.screen];
        disabled += s.enabled ? 0 : 1;
        rects += s.isRect ? 1 : 0;
    }
    // Comparing whole maps also catches slices that land on a screen the row does not list.
    EXPECT_EQ(perScreen, c.slicesPerScreen);
    EXPECT_EQ(disabled, c.disabled);
    EXPECT_EQ(rects, c.rects);
    // Calling an empty std::function would throw, and rows with nullptr have nothing further to
    // check.
    if (c.details)
        c.details(set);
}

INSTANTIATE_TEST_SUITE_P(Files, RealPresetTest, testing::ValuesIn(realCases()),
                         [](const testing::TestParamInfo<RealPresetCase>& info) {
                             return std::string(info.param.name);
                         });

// The LED file read as if its screens were plain ones: rotated pixel slices with exponent coordinates.
TEST(RealPreset, LedSlicesUnderPlainScreens) {
    // The same file gives no screens and no slices in the table above. Renaming its screen
    // elements in memory makes the reader take their contents.
    std::string text =
        fxtest::readText(fxtest::dataFile("arena-7.22.9_dmx-lumiverses_3-dmxscreens-pixel-slices.xml"));
    // The blank after the start tag's name limits the match to that exact element name, and it is
    // put back by the replacement.
    for (const std::string from : {"<DmxScreen ", "</DmxScreen>"}) {
        const std::string to = from[1] == '/' ? "</Screen>" : "<Screen ";
        // Searching again from the same position is enough to move on, because the replacement
        // does not contain the text being searched for.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), to);
    }
    SliceSet set;
    ASSERT_TRUE(fx::readPreset(text, set));
    EXPECT_EQ(set.screenCount, 3);
    std::map<int, int> perScreen;
    for (const fx::Slice& s : set.slices) {
        ++perScreen[s.screen];
        EXPECT_TRUE(s.isRect) << s.name;
        EXPECT_TRUE(s.enabled) << s.name;
    }
    EXPECT_EQ(perScreen, (std::map<int, int>{{1, 12}, {2, 12}, {3, 3}}));
    const fx::Slice* led = byName(set, "7 - 9 Ledi", 1);
    ASSERT_NE(led, nullptr);
    // The literal has more digits than a float can hold; it is rounded to the nearest one, just as
    // the parsed text must be.
    EXPECT_EQ(led->points[2], -1.7675512935966253281e-05f);
    EXPECT_EQ(set.slices.back().name, "97 - 144 LED 16");
}

// A slice name with non-ASCII bytes comes out byte for byte.
TEST(RealPreset, NonAsciiSliceNameKeepsItsBytes) {
    if (!fxtest::haveRealPresets())
        GTEST_SKIP() << "the real preset folder " << GLOWBOUND_REAL_PRESETS << " is absent";
    std::string text =
        fxtest::readText(fxtest::realPresetFile("arena-7.13.2_decke-flaeche_slice-plus-mask-contour.xml"));
    // Makes sure the file really contains these UTF-8 bytes before the test relies on them.
    ASSERT_NE(text.find("Decke Fl\xC3\xA4"
                        "che"),
              std::string::npos);
    const std::string from = "value=\"Slice 2\"";
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    // Puts the non-ASCII name in place of the slice's own, so that it passes through the parameter
    // reading. The new value is longer, which is fine as the string grows.
    text.replace(at, from.size(),
                 "value=\"Decke Fl\xC3\xA4"
                 "che\"");
    SliceSet set;
    ASSERT_TRUE(fx::readPreset(text, set));
    // One slice, as in the table: changing the name must not bring in the mask beside it.
    ASSERT_EQ(set.slices.size(), 1u);
    EXPECT_EQ(set.slices[0].name, "Decke Fl\xC3\xA4"
                                  "che");
}

} // namespace
