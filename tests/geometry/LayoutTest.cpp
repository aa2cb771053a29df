// Outline selection and layout: name filter, slice range, point mapping, grid, cleaning, boxes, fallbacks.
#include "GeometryFixtures.h"

#include "geometry/OutlineLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fx {
namespace {

using test::rectPoints;
using test::setOf;
using test::sliceFromPoints;
using test::viewRequest;

// One filter text with the tokens it must yield. Tokens are split at semicolons and commas,
// trimmed at both ends and lowered, and blank pieces vanish, so " ,; ;,\t " gives an empty list
// rather than empty strings.
struct FilterCase {
    const char* name;
    const char* filter;
    std::vector<std::string> tokens;
};

// Blanks inside a token stay, so "Left  Wall" keeps its two spaces. Bytes outside ASCII pass
// through unchanged. A hex escape in C++ swallows every hex digit that follows it; the one before
// "Rena" ends there because R is not such a digit, while a name starting with A to F would need a
// split literal.
const FilterCase kFilterCases[] = {
    {"MixedSeparatorsAndBlanks", "  Stage A ;  ; LED ,wall  ", {"stage a", "led", "wall"}},
    {"Empty", "", {}},
    {"OnlySeparatorsAndBlanks", " ,; ;,\t ", {}},
    {"InnerBlanksKept", "\tLeft  Wall\n", {"left  wall"}},
    {"OnlyAsciiLowered", "\xC3\x84Rena", {"\xC3\x84rena"}},
    {"TrailingSeparator", "led;", {"led"}},
};

class NameFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(NameFilter, Tokens) {
    EXPECT_EQ(parseNameFilter(GetParam().filter), GetParam().tokens);
}

// GoogleTest builds the full test name from this string, so each case name must be unique within
// its table and hold only letters, digits and underscores. The same goes for the other tables.
INSTANTIATE_TEST_SUITE_P(Layout, NameFilter, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// All slices made here share one square, because selection looks at name, screen, enabled flag and
// position, not at the shape.
Slice namedSlice(const std::string& name, int32_t screen = 1, bool enabled = true) {
    Slice s = sliceFromPoints(rectPoints(10, 10, 50, 50), 1080.0f, name, true);
    s.screen = screen;
    s.enabled = enabled;
    return s;
}

// A slice list with one query on it. The expected values are zero-based indices into the whole
// list, whereas the range is one-based and counts only slices that passed the other tests.
struct SelectCase {
    const char* name;
    std::vector<Slice> slices;
    // Screen 0 takes slices of any screen. A range end of 0 leaves the range open, and a start of
    // 0 acts like 1.
    int32_t screen, from, to;
    const char* filter;
    std::vector<int32_t> selected;
};

// In RangeCountsOnlyMatchingEnabled the filter "x" leaves indices 0, 3 and 4, since "x2" is
// disabled; starting at the second of these gives 3 and 4. The screen also narrows the list before
// counting: in ScreenPicksItsSlices "b" and "c" remain, and the second is index 2. "Stage-A" fails
// the token "stage a" because a hyphen is not a blank.
const SelectCase kSelectCases[] = {
    {"FilterMatchesSubstring",
     {namedSlice("Main LED strip"), namedSlice("Stage-A"), namedSlice("WALL left"), namedSlice("floor")},
     0,
     0,
     0,
     "  Stage A ;  ; LED ,wall  ",
     {0, 2}},
    {"SeparatorsOnlySelectAllEnabled",
     {namedSlice("a"), namedSlice("b", 1, false), namedSlice("c")},
     0,
     0,
     0,
     " ; , ",
     {0, 2}},
    {"RangeSecondAndThird",
     {namedSlice("a"), namedSlice("b"), namedSlice("c"), namedSlice("d"), namedSlice("e")},
     0,
     2,
     3,
     "",
     {1, 2}},
    {"RangeReversedSelectsNothing",
     {namedSlice("a"), namedSlice("b"), namedSlice("c"), namedSlice("d"), namedSlice("e")},
     0,
     4,
     2,
     "",
     {}},
    {"FromZeroStartsAtFirst", {namedSlice("a"), namedSlice("b")}, 0, 0, 1, "", {0}},
    {"RangeCountsOnlyMatchingEnabled",
     {namedSlice("x1"), namedSlice("skip"), namedSlice("x2", 1, false), namedSlice("x3"), namedSlice("x4")},
     0,
     2,
     0,
     "x",
     {3, 4}},
    {"ScreenMissingSelectsNothing", {namedSlice("a", 1), namedSlice("b", 1)}, 2, 0, 0, "", {}},
    {"ScreenPicksItsSlices", {namedSlice("a", 1), namedSlice("b", 2), namedSlice("c", 2)}, 2, 2, 0, "", {2}},
    {"NameNotTrimmed", {namedSlice(" led"), namedSlice("led")}, 0, 0, 0, " led", {0, 1}},
};

class Selection : public ::testing::TestWithParam<SelectCase> {};

TEST_P(Selection, Indices) {
    const SelectCase& c = GetParam();
    SliceSet set;
    set.slices = c.slices;
    EXPECT_EQ(selectSlices(set, c.screen, c.from, c.to, c.filter), c.selected);
}

INSTANTIATE_TEST_SUITE_P(Layout, Selection, ::testing::ValuesIn(kSelectCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks for a single outline covering the view. A failed ASSERT leaves only this helper, not the
// calling test, so callers must guard their own indexing afterwards.
void expectFullFrame(const OutlineLayout& layout, float w, float h) {
    ASSERT_EQ(layout.outlines.size(), 1u);
    const Outline& o = layout.outlines[0];
    EXPECT_TRUE(o.isRect);
    // The corners run top left, top right, bottom right, bottom left with y pointing up. The order
    // matters, as the points are compared index by index and without tolerance.
    const std::vector<Vec2> expected{{0, h}, {w, h}, {w, 0}, {0, 0}};
    ASSERT_EQ(o.points.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(o.points[i].x, expected[i].x);
        EXPECT_EQ(o.points[i].y, expected[i].y);
    }
}

// Input that yields no usable outline, for which the layout must return the whole view instead of
// nothing.
struct FallbackCase {
    const char* name;
    std::vector<Slice> slices;
    // Passes a null set instead of an empty one, so that both ways of having no slices are
    // covered.
    bool noSet;
    int32_t screen, from, to;
};

// Builds a slice from a raw list of alternating x and y values with y pointing down. Unlike the
// rectangle helper it accepts odd counts and degenerate shapes, which the fallback cases need.
Slice pointsSlice(std::vector<float> pts) {
    Slice s;
    s.name = "s";
    s.screen = 1;
    s.points = std::move(pts);
    return s;
}

// In OddValueIgnored five values make two points and a leftover, too few for an outline. In
// AllPointsCollapse the later points lie within 0.02 of the first, so cleaning leaves a single
// point.
const FallbackCase kFallbackCases[] = {
    {"NoSet", {}, true, 0, 0, 0},
    {"EmptySet", {}, false, 0, 0, 0},
    {"NothingSelected", {namedSlice("a")}, false, 0, 4, 2},
    {"ScreenMissing", {namedSlice("a")}, false, 2, 0, 0},
    {"TwoPoints", {pointsSlice({0, 0, 100, 100})}, false, 0, 0, 0},
    {"OddValueIgnored", {pointsSlice({0, 0, 100, 0, 5})}, false, 0, 0, 0},
    {"AreaBelowOne", {pointsSlice({0, 0, 100, 0, 100, 0.01f})}, false, 0, 0, 0},
    {"AllPointsCollapse", {pointsSlice({5, 5, 5.01f, 5, 5, 5.02f})}, false, 0, 0, 0},
};

class Fallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(Fallback, FullFrame) {
    const FallbackCase& c = GetParam();
    GeometryRequest r = viewRequest(800, 600);
    r.screen = c.screen;
    r.sliceFrom = c.from;
    r.sliceTo = c.to;
    // The set is held in a local because the layout call gets only a raw pointer to it.
    auto set = setOf(c.slices);
    const OutlineLayout layout = layoutOutlines(r, c.noSet ? nullptr : set.get());
    expectFullFrame(layout, 800, 600);
    // Needed although the helper already checked the outlines: its ASSERT would not stop this test
    // before boxes[0] is read.
    ASSERT_EQ(layout.boxes.size(), 1u);
    EXPECT_FLOAT_EQ(layout.boxes[0].centre.x, 400);
    EXPECT_FLOAT_EQ(layout.boxes[0].centre.y, 300);
    EXPECT_FLOAT_EQ(layout.boxes[0].half.x, 400);
    EXPECT_FLOAT_EQ(layout.boxes[0].half.y, 300);
}

INSTANTIATE_TEST_SUITE_P(Layout, Fallback, ::testing::ValuesIn(kFallbackCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, FullFrameSourceIgnoresSlices) {
    GeometryRequest r = viewRequest(640, 480);
    r.source = int32_t(OutlineSource::FullFrame);
    // A usable slice is supplied on purpose. With an empty set the fallback would give the same
    // frame, and the test could not tell whether the source setting was obeyed.
    auto set = setOf({namedSlice("a")});
    expectFullFrame(layoutOutlines(r, set.get()), 640, 480);
}

// A slice point in composition pixels, y down, and where it must land in view pixels, y up.
struct MappingCase {
    const char* name;
    float compW, compH;
    int32_t viewW, viewH;
    Vec2 slicePoint;
    Vec2 expected;
};

// x scales by view width over composition width; y scales likewise and is then subtracted from the
// view height. StretchedOutput: 250 x 2000 / 1000 = 500, and 500 - 250 x 500 / 1000 = 375.
// Composition sizes of 0 and 1 count as not set, so the scale is 1 and y = 80 becomes 1080 - 80 =
// 1000.
const MappingCase kMappingCases[] = {
    {"NoCompositionSizeIsOneToOne", 0, 0, 1920, 1080, {100, 80}, {100, 1000}},
    {"CompositionOfOneIsIgnored", 1, 1, 1920, 1080, {100, 80}, {100, 1000}},
    {"HalfSizeOutput", 3840, 2160, 1920, 1080, {100, 80}, {50, 1040}},
    {"StretchedOutput", 1000, 1000, 2000, 500, {250, 250}, {500, 375}},
};

class Mapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(Mapping, FirstPoint) {
    const MappingCase& c = GetParam();
    // The two extra corners, 300 px away, make a triangle large enough to survive cleaning and the
    // area limit. Only the first point is compared, so the layout has to keep the point order.
    Slice s = pointsSlice({c.slicePoint.x, c.slicePoint.y, c.slicePoint.x + 300, c.slicePoint.y,
                           c.slicePoint.x + 300, c.slicePoint.y + 300});
    auto set = setOf({s});
    set->compWidth = c.compW;
    set->compHeight = c.compH;
    const OutlineLayout layout = layoutOutlines(viewRequest(c.viewW, c.viewH), set.get());
    ASSERT_EQ(layout.outlines.size(), 1u);
    EXPECT_FLOAT_EQ(layout.outlines[0].points[0].x, c.expected.x);
    EXPECT_FLOAT_EQ(layout.outlines[0].points[0].y, c.expected.y);
    EXPECT_FALSE(layout.outlines[0].isRect);
}

INSTANTIATE_TEST_SUITE_P(Layout, Mapping, ::testing::ValuesIn(kMappingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Grid settings with the expected number of cells, the cell size and the top left corner of the
// first cell.
struct GridCase {
    const char* name;
    int32_t viewW, viewH, cols, rows;
    float gap;
    size_t count;
    float cellW, cellH;
    Vec2 firstTopLeft;
};

// The gap also runs along the outer border: three columns with gap 10 leave (1920 - 4 x 10) / 3
// per cell, and the first cell starts at (10, 1080 - 10). When the gap leaves too little room in
// one direction it is dropped in both: 64 columns would need 65 x 20 = 1300 of 1000 px, so the
// cells become 1000 / 64 wide and the full 600 high. In CutAt1024Cells the 64 x 64 grid keeps its
// cell size and loses the cells after the first 1024.
const GridCase kGridCases[] = {
    {"ThreeByTwoWithGap", 1920, 1080, 3, 2, 10, 6, (1920.0f - 40.0f) / 3.0f, 525, {10, 1070}},
    {"TooManyColumnsForGap", 1000, 600, 64, 1, 20, 64, 1000.0f / 64.0f, 600, {0, 600}},
    {"RowsTooTallForGap", 1000, 100, 2, 40, 2, 80, 500, 2.5f, {0, 100}},
    {"ZeroColumnsIsOne", 800, 600, 0, 1, 0, 1, 800, 600, {0, 600}},
    {"NegativeColumnsIsOne", 800, 600, -5, 2, 0, 2, 800, 300, {0, 600}},
    {"ColumnsCappedAt64", 6400, 100, 100, 1, 0, 64, 100, 100, {0, 100}},
    {"NegativeGapIsNone", 800, 600, 2, 2, -7, 4, 400, 300, {0, 600}},
    {"NanGapIsNone", 800, 600, 2, 2, std::numeric_limits<float>::quiet_NaN(), 4, 400, 300, {0, 600}},
    {"CutAt1024Cells", 1920, 1080, 64, 64, 0, 1024, 30, 1080.0f / 64.0f, {0, 1080}},
};

class Grid : public ::testing::TestWithParam<GridCase> {};

TEST_P(Grid, Cells) {
    const GridCase& c = GetParam();
    GeometryRequest r = viewRequest(c.viewW, c.viewH);
    r.source = int32_t(OutlineSource::Grid);
    r.gridColumns = c.cols;
    r.gridRows = c.rows;
    r.gridGap = c.gap;
    // The grid comes from the request alone, so it has to work without a slice set.
    const OutlineLayout layout = layoutOutlines(r, nullptr);
    ASSERT_EQ(layout.outlines.size(), c.count);
    const Outline& first = layout.outlines[0];
    EXPECT_TRUE(first.isRect);
    EXPECT_FLOAT_EQ(first.points[0].x, c.firstTopLeft.x);
    EXPECT_FLOAT_EQ(first.points[0].y, c.firstTopLeft.y);
    EXPECT_NEAR(first.points[1].x - first.points[0].x, c.cellW, 1e-3);
    // Points 1 and 2 are the top right and bottom right corners, so with y up this difference is
    // the positive cell height.
    EXPECT_NEAR(first.points[1].y - first.points[2].y, c.cellH, 1e-3);
    // Row by row from the top, clockwise in y-up like the full frame.
    EXPECT_LT(signedArea(first.points), 0.0);
    // Only with more than one column is the next outline the right-hand neighbour. In
    // NegativeColumnsIsOne there are two cells, but the second lies below the first.
    if (c.count > 1 && c.cols > 1) {
        EXPECT_GT(layout.outlines[1].points[0].x, first.points[0].x);
        EXPECT_EQ(layout.outlines[1].points[0].y, first.points[0].y);
    }
}

INSTANTIATE_TEST_SUITE_P(Layout, Grid, ::testing::ValuesIn(kGridCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A ring before and after cleaning. Points closer than a small distance to a kept one are removed;
// the cases place that limit between 0.04 and 0.06.
struct CleanCase {
    const char* name;
    Ring in;
    Ring out;
};

// DropMeasuredFromLastKept: 0.03 is dropped, then 0.06 is measured from 0, not from the dropped
// point, and stays. Measuring from the direct predecessor could eat away a whole run of finely
// spaced points. The end of the ring is also compared with its start, and one point remains when
// all coincide.
const CleanCase kCleanCases[] = {
    {"RepeatedFirstPointDropped", {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{0, 0}, {10, 0}, {10, 10}}},
    {"CloseNeighboursCollapse", {{0, 0}, {0.04f, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
    {"DropMeasuredFromLastKept",
     {{0, 0}, {0.03f, 0}, {0.06f, 0}, {10, 0}, {10, 10}},
     {{0, 0}, {0.06f, 0}, {10, 0}, {10, 10}}},
    {"SeveralClosingPoints",
     {{0, 0}, {10, 0}, {10, 10}, {0.02f, 0}, {0.01f, 0}},
     {{0, 0}, {10, 0}, {10, 10}}},
    {"AllSameKeepsOne", {{3, 3}, {3, 3}, {3.01f, 3}}, {{3, 3}}},
    {"Empty", {}, {}},
};

class Clean : public ::testing::TestWithParam<CleanCase> {};

TEST_P(Clean, Points) {
    // Cleaning works in place and the parameter is const, hence the copy.
    Ring r = GetParam().in;
    cleanOutline(r);
    ASSERT_EQ(r.size(), GetParam().out.size());
    for (size_t i = 0; i < r.size(); ++i) {
        // Exact comparison, because the kept points must be the original ones and not averages of
        // their neighbours.
        EXPECT_EQ(r[i].x, GetParam().out[i].x) << i;
        EXPECT_EQ(r[i].y, GetParam().out[i].y) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Layout, Clean, ::testing::ValuesIn(kCleanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, SignedAreaSignFollowsTurningSense) {
    const Ring ccw{{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    const Ring cw{{0, 0}, {0, 5}, {10, 5}, {10, 0}};
    EXPECT_DOUBLE_EQ(signedArea(ccw), 50.0);
    EXPECT_DOUBLE_EQ(signedArea(cw), -50.0);
    // An empty ring must give zero without reading a first point.
    EXPECT_DOUBLE_EQ(signedArea({}), 0.0);
}

TEST(Layout, SlicesBeyond1024AreCut) {
    std::vector<Slice> slices;
    for (int i = 0; i < 1100; ++i) {
        // The integer division picks the row: 50 squares per row, 20 px apart and 10 px wide, so
        // none of them touch.
        const float x = float(i % 50) * 20.0f, y = float(i / 50) * 20.0f;
        slices.push_back(sliceFromPoints(rectPoints(x, y, x + 10, y + 10), 1080.0f, "s", true));
    }
    auto set = setOf(slices);
    const OutlineLayout layout = layoutOutlines(viewRequest(), set.get());
    ASSERT_EQ(layout.outlines.size(), 1024u);
    EXPECT_EQ(layout.boxes.size(), 1024u);
    // The first 1024 slices are kept in set order. Index 1023 is column 23 of row 20, so its top
    // left corner is x = 460 and y = 400 + 10 = 410.
    EXPECT_FLOAT_EQ(layout.outlines[1023].points[0].x, float(1023 % 50) * 20.0f);
    EXPECT_FLOAT_EQ(layout.outlines[1023].points[0].y, float(1023 / 50) * 20.0f + 10.0f);
}

TEST(Layout, RejectedSlicesDoNotCountTowardsTheCap) {
    // Two points are too few for an outline, so this slice must drop out without ending the loop
    // or leaving an empty outline ahead of the square.
    std::vector<Slice> slices{pointsSlice({0, 0, 1, 0})};
    slices.push_back(sliceFromPoints(rectPoints(0, 0, 10, 10), 1080.0f));
    auto set = setOf(slices);
    const OutlineLayout layout = layoutOutlines(viewRequest(), set.get());
    ASSERT_EQ(layout.outlines.size(), 1u);
    EXPECT_EQ(layout.outlines[0].points.size(), 4u);
}

// An outline with the box expected around it: its centre, the unit direction of its first axis and
// the half extents along both axes.
struct BoxCase {
    const char* name;
    Ring points;
    // What the slice claims; the outline's own flag below also depends on the points, since a
    // triangle marked as a rectangle must not count as one.
    bool sliceIsRect;
    bool isRect;
    Vec2 centre, axis, half;
};

// TurnedRect: the first side (30, 40) is 50 long, giving the axis (0.6, 0.8) and a half extent of
// 25. Without the slice's flag the same corners get the upright bounding box instead: x from -40
// to 30 and y from 0 to 70 give the centre (-5, 35) and half extents of 35.
const BoxCase kBoxCases[] = {
    {"AxisAlignedRect", {{0, 100}, {200, 100}, {200, 0}, {0, 0}}, true, true, {100, 50}, {1, 0}, {100, 50}},
    {"TurnedRect", {{0, 0}, {30, 40}, {-10, 70}, {-40, 30}}, true, true, {-5, 35}, {0.6f, 0.8f}, {25, 25}},
    {"FlagNeedsTheSlice", {{0, 0}, {30, 40}, {-10, 70}, {-40, 30}}, false, false, {-5, 35}, {1, 0}, {35, 35}},
    {"Triangle", {{0, 0}, {100, 0}, {50, 40}}, true, false, {50, 20}, {1, 0}, {50, 20}},
};

class Boxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(Boxes, CentreAxisHalf) {
    const BoxCase& c = GetParam();
    Slice s;
    s.name = "b";
    s.screen = 1;
    s.isRect = c.sliceIsRect;
    for (Vec2 p : c.points) {
        s.points.push_back(p.x);
        // The table is written with y up while slices store y down. The layout flips y at the view
        // height of 1000, so this flip cancels out and the results compare directly with the
        // table.
        s.points.push_back(1000.0f - p.y);
    }
    auto set = setOf({s});
    const OutlineLayout layout = layoutOutlines(viewRequest(1000, 1000), set.get());
    ASSERT_EQ(layout.outlines.size(), 1u);
    EXPECT_EQ(layout.outlines[0].isRect, c.isRect);
    const OutlineBox& b = layout.boxes[0];
    EXPECT_NEAR(b.centre.x, c.centre.x, 1e-4);
    EXPECT_NEAR(b.centre.y, c.centre.y, 1e-4);
    EXPECT_NEAR(b.axis.x, c.axis.x, 1e-5);
    EXPECT_NEAR(b.axis.y, c.axis.y, 1e-5);
    EXPECT_NEAR(b.half.x, c.half.x, 1e-4);
    EXPECT_NEAR(b.half.y, c.half.y, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Layout, Boxes, ::testing::ValuesIn(kBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Whole-number and option rounding: tests/look/ParamRoundingTest.cpp.
TEST(Request, SliceParametersAreRoundedAndViewCopied) {
    SliceParamValues v;
    v.slices = 1;
    v.screen = 3;
    // Rounds to -1 where cutting off the fraction would give 0. The negative value is passed on,
    // not clamped here.
    v.sliceFrom = 3.0f;
    v.sliceTo = -0.6f;
    // The blanks survive into the request; trimming happens when the filter is parsed.
    v.nameFilter = " LED ";
    v.gridColumns = 7.5f;
    v.gridRows = 2.49f;
    // The gap is a length in pixels and keeps its fraction, unlike the column and row counts.
    v.gridGap = 12.25f;
    const GeometryRequest r = makeGeometryRequest(v, 1280, 720);
    EXPECT_EQ(r.source, 1);
    EXPECT_EQ(r.screen, 3);
    EXPECT_EQ(r.sliceFrom, 3);
    EXPECT_EQ(r.sliceTo, -1);
    EXPECT_EQ(r.nameFilter, " LED ");
    EXPECT_EQ(r.gridColumns, 8);
    EXPECT_EQ(r.gridRows, 2);
    EXPECT_EQ(r.gridGap, 12.25f);
    EXPECT_EQ(r.viewWidth, 1280);
    EXPECT_EQ(r.viewHeight, 720);
}

TEST(Request, PresetPathTrim) {
    EXPECT_EQ(trimBlanks(" \t/x/AdvancedOutput.xml\r\n"), "/x/AdvancedOutput.xml");
    // Control characters at the ends are stripped like blanks, and text made only of these becomes
    // empty.
    EXPECT_EQ(trimBlanks(" \x01 "), "");
    EXPECT_EQ(trimBlanks("a b"), "a b");
}

struct ShapeCase {
    const char* name;
    // Filled by position in the table, so the order of the numbers matters. The first scales Size
    // to the period (3.2 gives 32 at the defaults), the second multiplies hw (3.5 x 1.6 = 5.6),
    // and the last is the style's glow peak.
    StyleReachFactors factors;
    StyleShapeValues values;
    float period, reachInside, reachOutside;
};

StyleShapeValues shapeDefaults() {
    return StyleShapeValues{};
}

// With Size 1 the computed hw falls below its lower limit, so 0.6 applies and the outside reach
// shrinks to 3 + 0.6.
StyleShapeValues glowOff() {
    StyleShapeValues v;
    v.glow = 0.0f;
    v.size = 1.0f;
    return v;
}

// hw = max(0.6, 0.16 x Size x Thickness) = 1.6 at the defaults; effect reach = (0.35 Energy + 0.8) x Effect
// Height x (0.8 Audio React + 1) = 92; the glow's tail = sigma sqrt(2 ln(510 x peak)), sigma = 0.7 Glow Size,
// peak = Glow x max(0.55 Brightness, 0.5) x the style's glow peak; 2 px of margin inside. Outside: 2.2 Glow
// Size (0 with the glow off) + 3 + hw.
const ShapeCase kShapeCases[] = {
    // tail = 7 sqrt(2 ln(561)) = 24.906
    {"DashedNeonDefaults",
     {3.2f, 3.5f, 0, 0, 0, 2},
     shapeDefaults(),
     32.0f,
     6 + 5.6f + 24.906f + 2,
     22 + 3 + 1.6f},
    // tail = 7 sqrt(2 ln(1122)) = 26.234
    {"ElectricPeriodFromEffectHeight",
     {0, 1.5f, 0, 0.95f, 0, 4},
     shapeDefaults(),
     36.0f,
     6 + 2.4f + 0.95f * 92 + 26.234f + 2,
     22 + 3 + 1.6f},
    // No glow: the light ends at its shapes.
    {"GlowOffThinTube", {4, 3, 1.3f, 0, 0.6f, 2}, glowOff(), 4.0f, 6 + 1.8f + 1.3f + 36 + 2, 3 + 0.6f},
};

class Shape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shape, PeriodAndReaches) {
    const ShapeCase& c = GetParam();
    GeometryRequest r;
    applyStyleShape(r, c.factors, c.values);
    EXPECT_NEAR(r.period, c.period, 1e-4);
    // Looser than the period check because the glow tails in the table are rounded to three
    // decimals.
    EXPECT_NEAR(r.reachInside, c.reachInside, 1e-3);
    EXPECT_NEAR(r.reachOutside, c.reachOutside, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Request, Shape, ::testing::ValuesIn(kShapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Turning the glow, its size or the brightness up never shrinks the reaches, and the inside reach grows with
// each: the quads must keep covering the glow's fainter tail, or it would end in a hard edge.
TEST(Request, ReachesGrowWithGlowAndBrightness) {
    struct Knob {
        const char* name;
        // A pointer to a member lets one loop turn each setting in turn.
        float StyleShapeValues::*field;
        float from, to;
    };
    const Knob knobs[] = {{"Glow", &StyleShapeValues::glow, 0.0f, 3.0f},
                          {"Glow Size", &StyleShapeValues::glowSize, 0.0f, 120.0f},
                          {"Brightness", &StyleShapeValues::brightness, 0.0f, 3.0f},
                          {"Audio React", &StyleShapeValues::audioReact, 0.0f, 2.0f}};
    const StyleReachFactors factors = {3.2f, 3.5f, 0, 0, 0, 2};
    for (const Knob& k : knobs) {
        // Fresh defaults for each knob, so that the previous knob's end value does not carry over.
        StyleShapeValues v;
        GeometryRequest last;
        applyStyleShape(last, factors, v);
        // Sums the growth over the whole sweep. Single steps may be flat: Brightness has no effect
        // on the peak until 0.55 x Brightness exceeds 0.5, at about 0.91.
        float grew = 0.0f;
        for (int i = 0; i <= 60; ++i) {
            v.*k.field = k.from + (k.to - k.from) * float(i) / 60.0f;
            GeometryRequest r;
            applyStyleShape(r, factors, v);
            // The first step has no predecessor in the sweep. Its result still matters: at Glow 0
            // the tail formula would take the logarithm of 0, and a NaN reach would fail the next
            // comparison.
            if (i > 0) {
                EXPECT_GE(r.reachInside, last.reachInside) << k.name << " at " << v.*k.field;
                EXPECT_GE(r.reachOutside, last.reachOutside) << k.name << " at " << v.*k.field;
                grew += r.reachInside - last.reachInside;
            }
            last = r;
        }
        EXPECT_GT(grew, 0.0f) << k.name;
    }
}

TEST(Request, JoinAndRadiusFromShapeValues) {
    StyleShapeValues v;
    v.joinBorders = 0.6f;
    v.cornerRadius = 12.5f;
    v.detail = 0.01f;
    GeometryRequest r;
    applyStyleShape(r, {}, v);
    EXPECT_EQ(r.joinMode, 2);
    EXPECT_EQ(r.cornerRadius, 12.5f);
    EXPECT_EQ(r.period, 2.0f); // never below 2 px
    // Exactly one half still means off; only values above it switch joining on.
    v.joinBorders = 0.5f;
    // The request is reused on purpose: the join mode must be written back to 0, not just set when
    // joining is on.
    applyStyleShape(r, {}, v);
    EXPECT_EQ(r.joinMode, 0);
}

} // namespace
} // namespace fx
