// The request from the "Slices" rows, and what it tells the slice loader.
#include "geometry/BuildRequest.h"

#include "shell/ParamRows.h"
#include "shell/ParamTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fx {
namespace {

// Sets parameter rows in a store, builds a geometry request from them and compares both the
// request and the calls the build made on a recording loader. The fake keeps calls in one list,
// path text included, so a wrong order, a repeat or an extra call fails the comparison.
struct FakeLoader {
    std::vector<std::string> calls;
    void startWorker() { calls.push_back("start"); }
    void setPresetPath(const std::string& path) { calls.push_back("path:" + path); }
    void requestReload() { calls.push_back("reload"); }
};

// Only viewport slots 2 and 3 are set, since the tests read the view size back from them as
// viewWidth and viewHeight.
FrameContext frameOf(int32_t w, int32_t h) {
    FrameContext f;
    f.viewport[2] = w;
    f.viewport[3] = h;
    return f;
}

TEST(BuildRequest, LoaderCallsInOrder) {
    ParamStore params(glowboundDescriptor());
    const auto host = [&](int row) { return uint32_t(params.firstHost(row)); };
    ASSERT_TRUE(params.setFloat(host(row::Slices), 1.0f));
    ASSERT_TRUE(params.setFloat(host(row::Screen), 3.0f));
    ASSERT_TRUE(params.setText(host(row::NameFilter), " LED;wall "));
    ASSERT_TRUE(params.setText(host(row::PresetFile), "  /presets/Show.xml\n"));
    FakeLoader loader;
    GeometryRequest r = buildGeometryRequest(params, row::Slices, frameOf(1280, 720), loader);
    // The path arrives without its outer blanks and newline, and no reload is sent because the
    // button was not pressed.
    EXPECT_EQ(loader.calls, (std::vector<std::string>{"start", "path:/presets/Show.xml"}));
    EXPECT_EQ(r.source, 1);
    EXPECT_EQ(r.screen, 3);
    // Unlike the path, the filter keeps its outer spaces.
    EXPECT_EQ(r.nameFilter, " LED;wall ");
    EXPECT_EQ(r.gridColumns, 4); // defaults of the table
    EXPECT_EQ(r.gridRows, 2);
    EXPECT_EQ(r.viewWidth, 1280);
    EXPECT_EQ(r.viewHeight, 720);

    // A press is reported once, however many frames follow.
    ASSERT_TRUE(params.setFloat(host(row::ReloadSlices), 1.0f));
    // A path of blanks alone still reaches the loader, as an empty string.
    ASSERT_TRUE(params.setText(host(row::PresetFile), " \t"));
    loader.calls.clear();
    buildGeometryRequest(params, row::Slices, frameOf(1280, 720), loader);
    EXPECT_EQ(loader.calls, (std::vector<std::string>{"start", "path:", "reload"}));
    loader.calls.clear();
    // The test never resets the reload row, so the build before this one must have used up the
    // press.
    buildGeometryRequest(params, row::Slices, frameOf(1280, 720), loader);
    EXPECT_EQ(loader.calls, (std::vector<std::string>{"start", "path:"}));
}

TEST(BuildRequest, ShapeValuesFromTheirRows) {
    ParamStore params(glowboundDescriptor());
    const StyleShapeValues v = styleShapeValues(params);
    EXPECT_EQ(v.size, 10.0f);
    EXPECT_EQ(v.effectHeight, 80.0f);
    EXPECT_EQ(v.glowSize, 10.0f);
    EXPECT_EQ(v.joinBorders, 0.0f);
    ASSERT_TRUE(params.setFloat(uint32_t(params.firstHost(row::JoinBorders)), 1.0f));
    // The values are read afresh on each call; v still holds the earlier 0.
    EXPECT_EQ(styleShapeValues(params).joinBorders, 1.0f);
}

} // namespace
} // namespace fx
