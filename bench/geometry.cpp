// Outline geometry costs: the per-frame refresh, each stage for many slices, and a full-HD cell grid.
#include "geometry/CellGrid.h"
#include "geometry/OutlineGeometry.h"

#include "shell/GeometryRequestFromParams.h"
#include "shell/ParamRows.h"
#include "shell/ParamTable.h"
#include "tests/geometry/GeometryFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace fx {
namespace {

// 32 x 32 rectangles over a full-HD output, gap px apart.
std::shared_ptr<SliceSet> rectangles(float gap) {
    // Cells are 60 x 33.75 px and the gap comes off each right and bottom edge only: with gap 2
    // the first rectangle runs from (0, 0) to (58, 31.75). With gap 0 it ends at x = 60, exactly
    // where the next one starts, because both sizes are exact in float.
    auto set = std::make_shared<SliceSet>();
    const float w = 1920.0f / 32.0f, h = 1080.0f / 32.0f;
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 32; ++c) {
            set->slices.push_back(
                test::rectSlice(float(c) * w, float(r) * h, float(c + 1) * w - gap, float(r + 1) * h - gap));
        }
    }
    set->version = 1;
    return set;
}

// Sixty-four wavy outlines of 256 points each, laid out 8 x 8 over the full-HD output.
std::shared_ptr<SliceSet> contours() {
    auto set = std::make_shared<SliceSet>();
    for (int i = 0; i < 64; ++i) {
        // The remainder picks the column and the whole-number division the row, so i = 9 is
        // centred at (360, 202.5) and the last one, i = 63, at (1800, 1012.5).
        const float cx = 120.0f + 240.0f * float(i % 8), cy = 67.5f + 135.0f * float(i / 8);
        set->slices.push_back(
            test::compositionSlice(test::wavyPoints(cx, cy, 50.0f, 256, 8.0f, 9.0f), "contour"));
    }
    set->version = 1;
    return set;
}

// One crowded slice whose quads cover the whole output: a wavy frame just inside its edges.
std::shared_ptr<SliceSet> fullFrameContour() {
    auto set = std::make_shared<SliceSet>();
    Slice s;
    s.name = "frame";
    s.screen = 1;
    for (int k = 0; k < 512; ++k) {
        const float a = 6.2831853f * float(k) / 512.0f;
        // 64 waves over 512 points leave 8 points to a wave. The wobble of at most 6 px keeps x
        // within 54 to 1866 and y within 14 to 1066, so the contour stays inside the output.
        const float wobble = 6.0f * std::sin(64.0f * a);
        // Points are stored flat, x then y, so each pass appends two floats.
        s.points.push_back(960.0f + (900.0f + wobble) * std::cos(a));
        s.points.push_back(540.0f + (520.0f + wobble) * std::sin(a));
    }
    set->slices.push_back(std::move(s));
    set->version = 1;
    return set;
}

GeometryRequest request(bool join) {
    GeometryRequest r;
    r.viewWidth = 1920;
    r.viewHeight = 1080;
    r.joinMode = join ? 2 : 0;
    r.reachInside = 48.0f;
    r.reachOutside = 26.6f;
    r.period = 32.0f;
    return r;
}

// The refresh before the loop builds the tables. The timed calls repeat the same request and the
// same slice set version, which leaves only the cost of finding that nothing changed.
void BM_RefreshUnchanged(benchmark::State& state) {
    auto set = rectangles(2.0f);
    OutlineGeometry geo;
    const GeometryRequest r = request(false);
    geo.refreshTables(r, set.get());
    for (auto _ : state) {
        benchmark::DoNotOptimize(geo.refreshTables(r, set.get()));
    }
}
BENCHMARK(BM_RefreshUnchanged);

// Gives steerSliceLoader the calls it needs with empty bodies, so that no thread start or file
// read enters the timing.
struct IdleLoader {
    void startWorker() {}
    void setPresetPath(const std::string&) {}
    void requestReload() {}
};

// What a frame costs when nothing changed: the request from the parameter store, then the refresh.
void BM_FrameRequestAndRefresh(benchmark::State& state) {
    ParamStore params(glowboundDescriptor());
    params.setText(uint32_t(params.firstHost(row::NameFilter)), "LED; wall");
    params.setText(uint32_t(params.firstHost(row::PresetFile)),
                   "/home/show/Documents/Resolume Arena/Presets/x.xml");
    FrameContext frame;
    frame.viewport[2] = 1920;
    frame.viewport[3] = 1080;
    auto set = rectangles(2.0f);
    IdleLoader loader;
    OutlineGeometry geo;
    // No refresh comes before this loop, so the first iteration builds the tables and the later
    // ones reuse them; over many iterations that first build hardly weighs on the average.
    for (auto _ : state) {
        steerSliceLoader(params, loader);
        const GeometryRequest r = geometryRequestFromParams(params, frame);
        benchmark::DoNotOptimize(geo.refreshTables(r, set.get()));
    }
}
BENCHMARK(BM_FrameRequestAndRefresh);

void firstStage(benchmark::State& state, std::shared_ptr<SliceSet> set, bool join) {
    const GeometryRequest r = request(join);
    // Layout and unit building are timed together, and their results are created and freed in
    // every iteration.
    for (auto _ : state) {
        const OutlineLayout layout = layoutOutlines(r, set.get());
        benchmark::DoNotOptimize(buildUnits(r, layout.outlines, layout.boxes));
    }
}

void secondStage(benchmark::State& state, std::shared_ptr<SliceSet> set, bool join) {
    const GeometryRequest r = request(join);
    // The first stage runs once, outside the loop, so only the edge tables are timed. Each
    // iteration returns new tables, so their allocation counts too, unlike in secondStageInPlace.
    const OutlineLayout layout = layoutOutlines(r, set.get());
    const UnitTables units = buildUnits(r, layout.outlines, layout.boxes);
    state.counters["primitives"] = double(units.primitives.size());
    state.counters["units"] = double(units.units.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            buildEdgeTables(units, quantiseReach(r.reachInside), quantiseReach(r.reachOutside)));
    }
}

// The second stage rebuilt into the tables of the build before, whose arrays already have their room.
void secondStageInPlace(benchmark::State& state, std::shared_ptr<SliceSet> set, bool join) {
    const GeometryRequest r = request(join);
    const OutlineLayout layout = layoutOutlines(r, set.get());
    const UnitTables units = buildUnits(r, layout.outlines, layout.boxes);
    // Must outlive the loop: declared inside it, the tables would lose their room after every
    // build.
    EdgeTables tables;
    for (auto _ : state) {
        buildEdgeTables(units, quantiseReach(r.reachInside), quantiseReach(r.reachOutside), {}, tables);
        benchmark::DoNotOptimize(tables.list.data());
    }
}

void fullRebuild(benchmark::State& state, std::shared_ptr<SliceSet> set, bool join) {
    GeometryRequest r = request(join);
    OutlineGeometry geo;
    // The slice sets arrive with version 1 and the increment comes first, so the first refresh
    // sees 2 and no two refreshes of a run see the same version.
    int32_t version = 1;
    for (auto _ : state) {
        set->version = ++version; // a new slice set every time: all three stages run
        benchmark::DoNotOptimize(geo.refreshTables(r, set.get()));
    }
}

// BENCHMARK_CAPTURE evaluates these arguments on each call of the function, so every run gets its
// own slice set, built before its timed loop.
BENCHMARK_CAPTURE(firstStage, rects1024, rectangles(2.0f), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstStage, rects1024_join_apart, rectangles(2.0f), true)->Unit(benchmark::kMillisecond);
// Gap 0 makes neighbours share whole edges, so joining has borders to merge; with gap 2 it runs
// but the rectangles stay apart.
BENCHMARK_CAPTURE(firstStage, rects1024_join_touching, rectangles(0.0f), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(secondStage, rects1024, rectangles(2.0f), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(secondStage, rects1024_join_apart, rectangles(2.0f), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(secondStage, rects1024_join_touching, rectangles(0.0f), true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fullRebuild, rects1024, rectangles(2.0f), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fullRebuild, rects1024_join_apart, rectangles(2.0f), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstStage, contours64x256, contours(), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(secondStage, contours64x256, contours(), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(secondStageInPlace, contours64x256, contours(), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fullRebuild, contours64x256, contours(), false)->Unit(benchmark::kMillisecond);

// The cell grid alone, for one unit whose quads cover the whole full-HD output.
void BM_CellGridFullHd(benchmark::State& state) {
    const GeometryRequest r = request(false);
    auto set = fullFrameContour();
    const OutlineLayout layout = layoutOutlines(r, set.get());
    const UnitTables units = buildUnits(r, layout.outlines, layout.boxes);
    // Inside reach large enough for the quads to reach across the frame.
    std::vector<LocalBox> boxes;
    // One box per primitive, in the same order, since the grid builder takes both by index.
    for (const OutlinePrimitive& p : units.primitives) {
        boxes.push_back(initialBox(p, units.unitRecords[size_t(p.unit)], 600.0f, 30.0f));
    }
    CellGridOptions options;
    options.threads = int(state.range(0));
    for (auto _ : state) {
        // The build writes into the tables, so each iteration needs fresh ones; filling them is
        // kept out of the time.
        state.PauseTiming();
        EdgeTables t;
        t.boxes = boxes;
        // Every neighbour slot is empty and every count zero, so the grid is built as if no
        // primitive had a neighbour.
        t.neighbours.assign(units.primitives.size() * kMaxNeighbours, -1);
        t.neighbourCount.assign(units.primitives.size(), 0);
        t.gridTable.assign(size_t(kGridTableFloats), 0.0f);
        state.ResumeTiming();
        benchmark::DoNotOptimize(buildCellGrid(units.primitives, 0, units.primitives.size(), t, options));
        // A cell takes two values in the array, hence the halving.
        state.counters["cells"] = double(t.cells.size() / 2);
        state.counters["entries"] = double(t.list.size());
    }
}
// Wall time, because the main thread's CPU time would leave out work done on a second thread.
BENCHMARK(BM_CellGridFullHd)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same contour and reaches as BM_CellGridFullHd, but through the whole second stage, boxes and
// neighbours included. The reaches are passed as they are, without quantiseReach.
void BM_SecondStageFullHdGrid(benchmark::State& state) {
    const GeometryRequest r = request(false);
    auto set = fullFrameContour();
    const OutlineLayout layout = layoutOutlines(r, set.get());
    const UnitTables units = buildUnits(r, layout.outlines, layout.boxes);
    for (auto _ : state) {
        const EdgeTables t = buildEdgeTables(units, 600.0f, 30.0f);
        state.counters["gridUnits"] = double(t.gridUnits);
        state.counters["cells"] = double(t.cells.size() / 2);
    }
}
BENCHMARK(BM_SecondStageFullHdGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace fx

// Defines main, so this benchmark links as a program of its own, apart from the frame benchmark.
BENCHMARK_MAIN();
