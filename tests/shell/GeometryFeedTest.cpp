// The shell's hand-over to the geometry worker: one build per recent view size, the newest tables of each.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "shell/GeometryFeed.h"
#include "tests/geometry/GeometryFixtures.h"

namespace fx {
namespace {

// Sizes asked for in turn, as a host draws an output and its previews: each keeps its own build, so going
// back to a size gives its tables again without a rebuild; the size asked for least recently makes room for
// one more than kKeptViews and is built anew when it comes back.
TEST(GeometryFeed, EachViewSizeKeepsItsOwnBuild) {
    GeometryFeed feed;
    const SliceSetHandle set = test::setOf({test::rectSlice(100, 100, 300, 200)}, 1);
    const int32_t widths[] = {640, 320, 160, 96};
    std::vector<std::shared_ptr<const OutlineGeometry>> first;
    for (int32_t w : widths) {
        first.push_back(feed.update(test::viewRequest(w, w * 9 / 16), set));
        ASSERT_NE(first.back(), nullptr) << w;
        EXPECT_EQ(first.back()->viewWidth(), w);
    }
    EXPECT_EQ(feed.keptViews(), GeometryFeed::kKeptViews);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(feed.update(test::viewRequest(widths[i], widths[i] * 9 / 16), set), first[i]) << widths[i];
    }
    ASSERT_NE(feed.update(test::viewRequest(1280, 720), set), nullptr);
    EXPECT_EQ(feed.keptViews(), GeometryFeed::kKeptViews);
    EXPECT_EQ(feed.update(test::viewRequest(320, 180), set), first[1]) << "kept";
    const std::shared_ptr<const OutlineGeometry> again = feed.update(test::viewRequest(640, 360), set);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first[0]) << "640 made room for 1280 and was built anew";
    EXPECT_EQ(again->viewWidth(), 640);
}

TEST(GeometryFeed, AnEmptyViewHandsNothingOver) {
    GeometryFeed feed;
    EXPECT_EQ(feed.update(test::viewRequest(0, 480), nullptr), nullptr);
    EXPECT_EQ(feed.update(test::viewRequest(640, 0), nullptr), nullptr);
    EXPECT_EQ(feed.keptViews(), 0);
}

} // namespace
} // namespace fx
