// The background geometry worker: tables built there equal those built inline, a frame never waits past its
// budget, the newest request wins, and an instance or the library can go while a build runs.
#include "geometry/GeometryWorker.h"
#include "tests/common/Gate.h"
#include "tests/geometry/GeometryFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace fx {
namespace {

using namespace std::chrono_literals;

Slice polygon(std::vector<float> points) {
    Slice s;
    s.name = "s";
    s.screen = 1;
    s.points = std::move(points);
    return s;
}

Slice rect(float x0, float y0, float x1, float y1) {
    Slice s = polygon({x0, y0, x1, y0, x1, y1, x0, y1});
    s.isRect = true;
    return s;
}

Slice wavy(float cx, float cy, float r, int n) {
    std::vector<float> points;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n), rr = r + 6.0f * std::sin(9.0f * a);
        points.push_back(cx + rr * std::cos(a));
        points.push_back(cy + rr * std::sin(a));
    }
    return polygon(std::move(points));
}

using test::setOf;

GeometryRequest request(int32_t joinMode = 0, float radius = 0.0f) {
    GeometryRequest r;
    r.viewWidth = 640;
    r.viewHeight = 360;
    r.joinMode = joinMode;
    r.cornerRadius = radius;
    r.reachInside = 24.0f;
    r.reachOutside = 8.0f;
    r.period = 16.0f;
    return r;
}

// Every table the shaders and the draws read.
void expectSameTables(const OutlineGeometry& a, const OutlineGeometry& b) {
    EXPECT_EQ(a.boxInstanceData(), b.boxInstanceData());
    EXPECT_EQ(a.units().unitTable, b.units().unitTable);
    EXPECT_EQ(a.units().unitRecords.size(), b.units().unitRecords.size());
    EXPECT_EQ(a.units().primitives.size(), b.units().primitives.size());
    EXPECT_EQ(a.edges().instances, b.edges().instances);
    EXPECT_EQ(a.edges().neighbours, b.edges().neighbours);
    EXPECT_EQ(a.edges().gridTable, b.edges().gridTable);
    EXPECT_EQ(a.edges().cells, b.edges().cells);
    EXPECT_EQ(a.edges().list, b.edges().list);
    EXPECT_EQ(a.edges().quadArea, b.edges().quadArea);
    EXPECT_EQ(a.edgeTexels().texels, b.edgeTexels().texels);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a.key(k), b.key(k));
    }
}

// The worker's builds wait at a gate that starts open; a test closes it to hold a build.
using fxtest::Gate;

// Frames with an unchanged request, a millisecond apart, until the tables are those of `r` (at most 10 s).
// Checks on the way that no frame goes back to older tables than the one before.
std::shared_ptr<const OutlineGeometry> framesUntilBuilt(GeometryBuild& build, const GeometryRequest& r,
                                                        const SliceSetHandle& set, float& newestRadius) {
    std::shared_ptr<const OutlineGeometry> drawn;
    const auto until = std::chrono::steady_clock::now() + 10s;
    while ((!drawn || drawn->request() != r) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1ms);
        drawn = build.update(r, set, 1ms);
        if (drawn) {
            EXPECT_GE(drawn->request().cornerRadius, newestRadius) << "an older request came back";
            newestRadius = drawn->request().cornerRadius;
        }
    }
    return drawn;
}

GeometryWorker::Options gated(Gate& gate) {
    GeometryWorker::Options options;
    options.beforeBuild = [&gate](const GeometryRequest&) { gate.pass(); };
    return options;
}

struct Family {
    const char* name;
    std::vector<Slice> slices;
    GeometryRequest request;
};

std::vector<Family> families() {
    std::vector<Family> out;
    out.push_back({"rectangles",
                   {rect(10, 10, 200, 120), rect(220, 10, 400, 120), rect(10, 140, 400, 300)},
                   request()});
    out.push_back(
        {"touching rectangles merged", {rect(10, 10, 200, 120), rect(200, 10, 400, 120)}, request(2)});
    out.push_back({"rounded corners",
                   {rect(40, 40, 300, 200), polygon({350, 40, 600, 60, 450, 300})},
                   request(0, 24.0f)});
    out.push_back({"crowded contours with cell grids",
                   {wavy(160, 180, 100, 256), wavy(460, 180, 100, 256)},
                   request()});
    out.push_back({"ring of slices around a hole",
                   {rect(100, 50, 500, 100), rect(100, 250, 500, 300), rect(100, 100, 150, 250),
                    rect(450, 100, 500, 250)},
                   request(2, 8.0f)});
    out.push_back({"no slices", {}, request()});
    return out;
}

// The worker's tables equal the inline ones for each shape family, and again after each kind of change:
// outlines, reaches only, pattern only.
TEST(GeometryWorker, BuildsTheSameTablesAsInline) {
    GeometryWorker worker;
    for (const Family& family : families()) {
        SCOPED_TRACE(family.name);
        const SliceSetHandle set = setOf(family.slices);
        GeometryBuild build(worker);
        OutlineGeometry inline_;
        GeometryRequest r = family.request;
        for (const char* change : {"first", "radius", "reach", "period"}) {
            SCOPED_TRACE(change);
            if (std::string(change) == "radius") {
                r.cornerRadius += 6.0f;
            } else if (std::string(change) == "reach") {
                r.reachInside *= 2.0f;
            } else if (std::string(change) == "period") {
                r.period = 23.0f;
            }
            inline_.refreshTables(r, set.get());
            const std::shared_ptr<const OutlineGeometry> built = build.update(r, set, kWaitUntilBuilt);
            ASSERT_NE(built, nullptr);
            EXPECT_EQ(built->request(), r);
            expectSameTables(*built, inline_);
        }
    }
}

// Only the stages a change reaches get new results: the others are shared with the tables drawn before,
// which is what decides the uploads.
TEST(GeometryWorker, NewTablesShareTheStagesThatDidNotChange) {
    GeometryWorker worker;
    GeometryBuild build(worker);
    const SliceSetHandle set = setOf({rect(10, 10, 300, 200)});
    GeometryRequest r = request();
    const auto first = build.update(r, set, kWaitUntilBuilt);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->stagesChangedSince(nullptr),
              unsigned(kStageOutlines | kStageEdgeTables | kStageEdgeTexture));
    r.period = 30.0f;
    const auto second = build.update(r, set, kWaitUntilBuilt);
    EXPECT_EQ(second->stagesChangedSince(first.get()), unsigned(kStageEdgeTexture));
    r.reachOutside = 40.0f;
    const auto third = build.update(r, set, kWaitUntilBuilt);
    EXPECT_EQ(third->stagesChangedSince(second.get()), unsigned(kStageEdgeTables | kStageEdgeTexture));
    EXPECT_EQ(build.update(r, set, kWaitUntilBuilt), third) << "an unchanged request hands nothing over";
    // The snapshots handed out stay as they were.
    EXPECT_EQ(first->request().period, 16.0f);
    EXPECT_EQ(second->request().reachOutside, 8.0f);
}

// A build that outlasts the budget does not hold the frame: the frames meanwhile get the tables there were
// (none before the first), then the new ones once ready.
TEST(GeometryWorker, ABuildPastTheBudgetLeavesTheFrameWithTheTablesThereWere) {
    Gate gate(Gate::Start::Open);
    GeometryWorker worker(gated(gate));
    GeometryBuild build(worker);
    const SliceSetHandle set = setOf({rect(10, 10, 300, 200)});
    GeometryRequest r = request();

    gate.close();
    EXPECT_EQ(build.update(r, set, 2ms), nullptr) << "nothing is built yet";
    ASSERT_TRUE(gate.waitForArrivals(1));
    EXPECT_EQ(build.update(r, set, 2ms), nullptr);
    gate.open();
    float newest = 0.0f;
    const std::shared_ptr<const OutlineGeometry> drawn = framesUntilBuilt(build, r, set, newest);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->request(), r);

    gate.close();
    r.cornerRadius = 30.0f;
    EXPECT_EQ(build.update(r, set, 2ms), drawn) << "the frame draws the tables it had";
    ASSERT_TRUE(gate.waitForArrivals(2));
    EXPECT_EQ(build.update(r, set, 2ms), drawn);
    gate.open();
    const std::shared_ptr<const OutlineGeometry> next = framesUntilBuilt(build, r, set, newest);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->request(), r);
}

// A parameter changed every frame: the frames only ever move forward through the requests, and the last
// request's tables are the ones drawn in the end, equal to the inline ones.
TEST(GeometryWorker, ABurstOfRequestsEndsWithTheNewest) {
    GeometryWorker::Options options;
    options.beforeBuild = [](const GeometryRequest&) { std::this_thread::sleep_for(1ms); };
    GeometryWorker worker(options);
    GeometryBuild build(worker);
    const SliceSetHandle set = setOf({wavy(320, 180, 120, 200), rect(20, 20, 120, 80)});
    GeometryRequest r = request();
    float newestSeen = -1.0f;
    for (int frame = 0; frame < 40; ++frame) {
        r.cornerRadius = float(frame);
        const auto drawn = build.update(r, set, 200us);
        if (drawn) {
            EXPECT_GE(drawn->request().cornerRadius, newestSeen) << "an older request came back";
            newestSeen = drawn->request().cornerRadius;
        }
    }
    const std::shared_ptr<const OutlineGeometry> last = framesUntilBuilt(build, r, set, newestSeen);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->request(), r);
    OutlineGeometry inline_;
    inline_.refreshTables(r, set.get());
    expectSameTables(*last, inline_);
}

// A raised stop ends a refresh with nothing changed; the next refresh builds as if it had never started.
TEST(GeometryWorker, AStoppedRefreshLeavesTheTablesAsTheyWere) {
    const SliceSetHandle set = setOf({rect(10, 10, 300, 200)});
    OutlineGeometry geo;
    GeometryRequest r = request();
    geo.refreshTables(r, set.get());
    const OutlineGeometry before = geo;
    std::atomic<bool> flag{true};
    r.cornerRadius = 12.0f;
    EXPECT_EQ(geo.refreshTables(r, set.get(), BuildStop(&flag)), unsigned(kBuildStopped));
    EXPECT_EQ(geo.stagesChangedSince(&before), 0u);
    EXPECT_EQ(geo.request(), before.request());
    flag = false;
    EXPECT_EQ(geo.refreshTables(r, set.get(), BuildStop(&flag)),
              unsigned(kStageOutlines | kStageEdgeTables | kStageEdgeTexture));
}

// An instance that goes while its build waits does not wait for it; the worker drops the result.
TEST(GeometryWorker, AnInstanceGoesWithoutWaitingForItsBuild) {
    Gate gate(Gate::Start::Open);
    GeometryWorker worker(gated(gate));
    const SliceSetHandle set = setOf({rect(10, 10, 300, 200)});
    gate.close();
    {
        GeometryBuild build(worker);
        build.update(request(), set, 0us);
        ASSERT_TRUE(gate.waitForArrivals(1));
    } // gone with the gate still closed: it did not wait
    gate.open();
    GeometryBuild other(worker);
    EXPECT_NE(other.update(request(), set, kWaitUntilBuilt), nullptr) << "the worker goes on for others";
}

// A build that throws (out of memory in a large merge) is tried again by the worker on its own, with no new
// request: the frames draw the tables they had until then, and the retried request's tables after. While it
// fails, the pauses between tries grow, so the worker does not spin; a newer request ends the retries of the
// failed one.
TEST(GeometryWorker, AFailedBuildIsTriedAgainWithGrowingPauses) {
    std::mutex lock;
    std::vector<std::chrono::steady_clock::time_point> tries; // builds of radius 12
    int failuresLeft = 0;
    GeometryWorker::Options options;
    options.retryFirst = 20ms;
    options.retryMax = 80ms;
    options.beforeBuild = [&](const GeometryRequest& r) {
        std::lock_guard<std::mutex> guard(lock);
        if (r.cornerRadius == 12.0f) {
            tries.push_back(std::chrono::steady_clock::now());
            if (failuresLeft != 0) {
                --failuresLeft;
                throw std::bad_alloc();
            }
        }
    };
    auto triesSoFar = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return tries.size();
    };
    GeometryWorker worker(options);
    GeometryBuild build(worker);
    const SliceSetHandle set = setOf({rect(10, 10, 300, 200)});
    const GeometryRequest first = request();
    const auto drawn = build.update(first, set, kWaitUntilBuilt);
    ASSERT_NE(drawn, nullptr);

    // Fails twice, then succeeds.
    GeometryRequest r = request(0, 12.0f);
    {
        std::lock_guard<std::mutex> guard(lock);
        failuresLeft = 2;
    }
    EXPECT_EQ(build.update(r, set, kWaitUntilBuilt), drawn)
        << "a failed request answers with the tables there were";
    float newest = 0.0f;
    const auto retried = framesUntilBuilt(build, r, set, newest);
    ASSERT_NE(retried, nullptr);
    EXPECT_EQ(retried->request(), r);
    EXPECT_EQ(triesSoFar(), 3u);
    OutlineGeometry inline_;
    inline_.refreshTables(r, set.get());
    expectSameTables(*retried, inline_);

    // Fails always: a few tries, spaced ever wider up to the longest pause.
    GeometryBuild failing(worker);
    {
        std::lock_guard<std::mutex> guard(lock);
        tries.clear();
        failuresLeft = -1;
    }
    EXPECT_EQ(failing.update(r, set, kWaitUntilBuilt), nullptr);
    std::this_thread::sleep_for(400ms);
    const size_t count = triesSoFar();
    EXPECT_GE(count, 3u) << "tried again";
    EXPECT_LE(count, 12u) << "tried without a pause";
    {
        std::lock_guard<std::mutex> guard(lock);
        for (size_t i = 2; i < tries.size(); ++i) {
            EXPECT_GE(tries[i] - tries[i - 1], 38ms) << "try " << i;
        }
    }
    // A newer request takes the failed one's place: its tries end.
    const auto other = failing.update(request(0, 4.0f), set, kWaitUntilBuilt);
    ASSERT_NE(other, nullptr);
    const size_t atChange = triesSoFar();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(triesSoFar(), atChange) << "the failed request was tried after a newer one came";
}

// The library's unload: an idle worker ends at once; one held inside a build is let go after the bound,
// with the library's code kept mapped for it, and a later frame starts a new one.
TEST(GeometryWorker, UnloadStopsTheWorkerWithinItsBound) {
    Gate gate(Gate::Start::Open);
    std::atomic<int> kept{0};
    GeometryWorker::Options options = gated(gate);
    options.stopTimeout = 50ms;
    options.keepCodeMapped = [&kept] { ++kept; };
    GeometryWorker worker(options);
    const SliceSetHandle set = setOf({rect(10, 10, 300, 200)});
    GeometryBuild build(worker);
    ASSERT_NE(build.update(request(), set, kWaitUntilBuilt), nullptr);
    EXPECT_TRUE(worker.shutdownWithinBound()) << "an idle worker";
    EXPECT_EQ(kept.load(), 0);

    gate.close();
    build.update(request(1, 5.0f), set, 0us);
    ASSERT_TRUE(gate.waitForArrivals(2));
    EXPECT_FALSE(worker.shutdownWithinBound()) << "held inside a build";
    EXPECT_EQ(kept.load(), 1);
    gate.open();

    GeometryRequest again = request(0, 9.0f);
    const auto built = build.update(again, set, kWaitUntilBuilt);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->request(), again);
}

} // namespace
} // namespace fx
