// The request from the parameter rows, and what the rows tell the slice loader.
#include "shell/GeometryRequestFromParams.h"

#include "look/StyleTable.h"
#include "shell/FrameParamsFromStore.h"
#include "shell/ParamRows.h"
#include "shell/ParamTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fx {
namespace {

// Keeps the loader calls as strings in the order they came, so one vector comparison catches a
// missing, extra or misplaced call. It derives from nothing: steerSliceLoader takes it because it
// has the methods called there.
struct FakeLoader {
    std::vector<std::string> calls;
    void startWorker() { calls.push_back("start"); }
    void setPresetPath(const std::string& path) { calls.push_back("path:" + path); }
    void requestReload() { calls.push_back("reload"); }
};

// Fills just the size, which sits in elements 2 and 3 after the origin, as in a GL viewport; the
// other fields keep the values FrameContext starts with.
FrameContext frameOf(int32_t w, int32_t h) {
    FrameContext f;
    f.viewport[2] = w;
    f.viewport[3] = h;
    return f;
}

TEST(GeometryRequestFromParams, LoaderCallsInOrder) {
    ParamStore params(glowboundDescriptor());
    // setFloat and setText take the host's index, which is not the row number: a colour row takes
    // several host indices, so the rows behind it are shifted.
    const auto host = [&](int row) { return uint32_t(params.firstHost(row)); };
    ASSERT_TRUE(params.setFloat(host(row::Slices), 1.0f));
    ASSERT_TRUE(params.setFloat(host(row::Screen), 3.0f));
    ASSERT_TRUE(params.setText(host(row::NameFilter), " LED;wall "));
    // The blanks and the line break around the path are trimmed on the way to the loader, while
    // the name filter above must reach the request with its blanks intact.
    ASSERT_TRUE(params.setText(host(row::PresetFile), "  /presets/Show.xml\n"));
    FakeLoader loader;
    steerSliceLoader(params, loader);
    GeometryRequest r = geometryRequestFromParams(params, frameOf(1280, 720));
    EXPECT_EQ(loader.calls, (std::vector<std::string>{"start", "path:/presets/Show.xml"}));
    EXPECT_EQ(r.source, 1);
    EXPECT_EQ(r.screen, 3);
    EXPECT_EQ(r.nameFilter, " LED;wall ");
    EXPECT_EQ(r.gridColumns, 4); // defaults of the table
    EXPECT_EQ(r.gridRows, 2);
    EXPECT_EQ(r.viewWidth, 1280);
    EXPECT_EQ(r.viewHeight, 720);

    // A press is reported once, however many frames follow.
    ASSERT_TRUE(params.setFloat(host(row::ReloadSlices), 1.0f));
    // A text of blanks trims to an empty path, and that empty path is still passed on, so clearing
    // the field reaches the loader.
    ASSERT_TRUE(params.setText(host(row::PresetFile), " \t"));
    loader.calls.clear();
    steerSliceLoader(params, loader);
    // The reload comes after the path, so it finds the path of the same round already set.
    EXPECT_EQ(loader.calls, (std::vector<std::string>{"start", "path:", "reload"}));
    loader.calls.clear();
    steerSliceLoader(params, loader);
    // The row was never set low again, yet no second reload follows, because the earlier call
    // consumed the press. Start and path are repeated on each call.
    EXPECT_EQ(loader.calls, (std::vector<std::string>{"start", "path:"}));
}

TEST(GeometryRequestFromParams, ShapeValuesFromTheirRows) {
    ParamStore params(glowboundDescriptor());
    const StyleShapeValues v = styleShapeValues(frameParamsOf(params));
    EXPECT_EQ(v.size, 10.0f);
    EXPECT_EQ(v.effectHeight, 80.0f);
    EXPECT_EQ(v.glowSize, 10.0f);
    EXPECT_EQ(v.joinBorders, 0.0f);
    ASSERT_TRUE(params.setFloat(uint32_t(params.firstHost(row::JoinBorders)), 1.0f));
    EXPECT_EQ(styleShapeValues(frameParamsOf(params)).joinBorders, 1.0f);
}

// Every row the request reads gets a value of its own, none of them a default, so a row read into the wrong
// field, read twice or not read at all changes some field. Each style makes a different set of shape values
// count: "Electric" derives its period from "Effect Height" and ignores "Corner Size"; "HUD Notch" is the
// other way round, and with "Glow" at 0 its reaches lose the glow.
struct RequestCase {
    const char* name;
    const char* style;
    float glow;
};

const RequestCase kRequestCases[] = {
    {"Electric", "Electric", 2.5f},
    {"HudNotchWithoutGlow", "HUD Notch", 0.0f},
};

// Finds a style by display name, so the cases survive a reordering of kStyles. An unknown name
// gives -1, which the caller must rule out before indexing.
int styleRow(const char* name) {
    for (int i = 0; i < kStyleCount; ++i) {
        if (std::string(kStyles[i].name) == name) {
            return i;
        }
    }
    return -1;
}

class RequestFields : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestFields, EveryRowReachesItsField) {
    const RequestCase& c = GetParam();
    const int style = styleRow(c.style);
    ASSERT_GE(style, 0) << c.style;

    // The rows of the store and the expected request are both filled from these two structs, so a
    // number changed here changes on both sides; the literal checks further down must follow it.
    SliceParamValues slices;
    slices.slices = 2;
    slices.screen = 5;
    slices.sliceFrom = 3.0f;
    slices.sliceTo = 7.0f;
    slices.nameFilter = "LED;wall";
    slices.gridColumns = 9.0f;
    slices.gridRows = 11.0f;
    slices.gridGap = 13.5f;
    StyleShapeValues shape;
    shape.size = 17.0f;
    shape.thickness = 1.75f;
    shape.inset = 23.0f;
    shape.cornerSize = 29.0f;
    shape.effectHeight = 130.0f;
    shape.detail = 1.4f;
    shape.energy = 0.6f;
    shape.audioReact = 0.3f;
    shape.glow = c.glow;
    shape.glowSize = 37.0f;
    shape.joinBorders = 1.0f;
    shape.cornerRadius = 41.0f;

    ParamStore params(glowboundDescriptor());
    const std::pair<int, float> rows[] = {
        {row::Slices, slices.slices},
        {row::Screen, slices.screen},
        {row::SliceFrom, slices.sliceFrom},
        {row::SliceTo, slices.sliceTo},
        {row::GridColumns, slices.gridColumns},
        {row::GridRows, slices.gridRows},
        {row::GridGap, slices.gridGap},
        {row::Style, float(style)},
        {row::Size, shape.size},
        {row::Thickness, shape.thickness},
        {row::Inset, shape.inset},
        {row::CornerSize, shape.cornerSize},
        {row::EffectHeight, shape.effectHeight},
        {row::Detail, shape.detail},
        {row::Energy, shape.energy},
        {row::AudioReact, shape.audioReact},
        {row::Glow, shape.glow},
        {row::GlowSize, shape.glowSize},
        {row::JoinBorders, shape.joinBorders},
        {row::CornerRadius, shape.cornerRadius},
    };
    for (const auto& [r, value] : rows) {
        ASSERT_TRUE(params.setValue(r, value)) << glowboundDescriptor().table[r].name;
        // A value outside the row's range would be clamped and a fraction on a whole-number row
        // rounded; the expected request would then rest on a number the store never held.
        ASSERT_EQ(params.value(r), value) << glowboundDescriptor().table[r].name;
        ASSERT_NE(value, glowboundDescriptor().table[r].defaultValue) << glowboundDescriptor().table[r].name;
    }
    ASSERT_TRUE(params.setText(uint32_t(params.firstHost(row::NameFilter)), slices.nameFilter.c_str()));

    const StyleInfo& info = kStyles[style];
    // Period and reaches depend on the style, so they are computed here from the plain structs and
    // not written out as numbers. That leaves the path from row to field as the thing under test.
    GeometryRequest expected = makeGeometryRequest(slices, 1280, 720);
    applyStyleShape(expected, info.reach, shape);
    const GeometryRequest r = geometryRequestFromParams(params, frameOf(1280, 720));
    EXPECT_EQ(r.source, 2);
    EXPECT_EQ(r.screen, 5);
    EXPECT_EQ(r.sliceFrom, 3);
    EXPECT_EQ(r.sliceTo, 7);
    EXPECT_EQ(r.nameFilter, "LED;wall");
    EXPECT_EQ(r.gridColumns, 9);
    EXPECT_EQ(r.gridRows, 11);
    EXPECT_EQ(r.gridGap, 13.5f);
    // The switch row holds 1 but the request carries mode 2: joinMode is worked out, not copied
    // from the row.
    EXPECT_EQ(r.joinMode, 2);
    EXPECT_EQ(r.cornerRadius, 41.0f);
    EXPECT_EQ(r.period, expected.period);
    EXPECT_EQ(r.reachInside, expected.reachInside);
    EXPECT_EQ(r.reachOutside, expected.reachOutside);
    EXPECT_EQ(r.viewWidth, 1280);
    EXPECT_EQ(r.viewHeight, 720);
    // Comparing whole requests also covers fields that have no line of their own above.
    EXPECT_TRUE(r == expected);
}

INSTANTIATE_TEST_SUITE_P(GeometryRequestFromParams, RequestFields, ::testing::ValuesIn(kRequestCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace fx
