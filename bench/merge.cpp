// What "Join Borders" costs: the merge of outlines into units, for crowded, overlapping and real shows.
#include "geometry/Clipping.h"
#include "geometry/OutlineLayout.h"
#include "slices/PresetReader.h"
#include "tests/geometry/GeometryFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace fx {
namespace {

using test::bowTies;
using test::outline;
using test::randomPolygons;

// Bow-ties turned about one common centre: the crossings of all their diagonals fall on one point.
std::vector<Outline> fanOfBowTies(int count) {
    std::vector<Outline> outlines;
    for (int i = 0; i < count; ++i) {
        const float a = 1.5707963f * float(i) / float(count), c = std::cos(a), s = std::sin(a);
        Ring ring;
        for (Vec2 p : {Vec2{-500, -300}, Vec2{500, 300}, Vec2{500, -300}, Vec2{-500, 300}}) {
            ring.push_back({960.0f + c * p.x - s * p.y, 540.0f + s * p.x + c * p.y});
        }
        outlines.push_back(outline(ring));
    }
    return outlines;
}

// Small polygons of twelve points around random centres, overlapping their neighbours now and then.
std::vector<Outline> scatteredPolygons(int count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(0.0f, 1920.0f), y(0.0f, 1080.0f), r(20.0f, 80.0f);
    std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
    std::vector<Outline> outlines;
    for (int i = 0; i < count; ++i) {
        const Vec2 c{x(rng), y(rng)};
        Ring ring;
        for (int k = 0; k < 12; ++k) {
            const float a = turn(rng), rk = r(rng);
            ring.push_back({c.x + rk * std::cos(a), c.y + rk * std::sin(a)});
        }
        outlines.push_back(outline(ring));
    }
    return outlines;
}

// The touching rectangles of test::fullGrid with three points on every side: a dense show of polygon slices.
std::vector<Outline> polygonMesh() {
    std::vector<Outline> outlines;
    const float w = 1920.0f / 32.0f, h = 1080.0f / 32.0f;
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 32; ++c) {
            const float x0 = float(c) * w, y0 = float(r) * h, x1 = x0 + w, y1 = y0 + h;
            Ring ring;
            for (int k = 0; k < 3; ++k) {
                ring.push_back({x0 + w * float(k) / 3.0f, y0});
            }
            for (int k = 0; k < 3; ++k) {
                ring.push_back({x1, y0 + h * float(k) / 3.0f});
            }
            for (int k = 0; k < 3; ++k) {
                ring.push_back({x1 - w * float(k) / 3.0f, y1});
            }
            for (int k = 0; k < 3; ++k) {
                ring.push_back({x0, y1 - h * float(k) / 3.0f});
            }
            outlines.push_back(outline(ring));
        }
    }
    return outlines;
}

// The outlines of a real preset file as a full-HD output draws them.
std::vector<Outline> presetOutlines(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(f);
    }
    SliceSet set;
    if (text.empty() || !readPreset(text, set)) {
        return {};
    }
    GeometryRequest r;
    r.viewWidth = 1920;
    r.viewHeight = 1080;
    r.joinMode = 2;
    return layoutOutlines(r, &set).outlines;
}

void merge(benchmark::State& state, const std::vector<Outline>& outlines) {
    if (outlines.size() < 2) {
        state.SkipWithError("no outlines to merge");
        return;
    }
    std::vector<UnitRings> units;
    bool merged = false;
    for (auto _ : state) {
        merged = mergeOutlines(outlines, 1024, units);
        benchmark::DoNotOptimize(units.data());
    }
    state.counters["outlines"] = double(outlines.size());
    state.counters["merged"] = merged ? 1.0 : 0.0;
    state.counters["units"] = double(units.size());
    state.counters["work"] = double(mergeWork(outlines, size_t(1) << 40)); // counted to the end
}

void BM_StackedBowTies(benchmark::State& state) {
    merge(state, bowTies(int(state.range(0)), 0.0f));
}
BENCHMARK(BM_StackedBowTies)
    ->Arg(50)
    ->Arg(100)
    ->Arg(103)
    ->Arg(115)
    ->Arg(150)
    ->Arg(220)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);

// Copies apart by less than the merge's grid of 1/100 px: as good as stacked, but not exact repeats.
void BM_NearlyStackedBowTies(benchmark::State& state) {
    merge(state, bowTies(int(state.range(0)), 0.00002f));
}
BENCHMARK(BM_NearlyStackedBowTies)
    ->Arg(50)
    ->Arg(100)
    ->Arg(150)
    ->Arg(160)
    ->Arg(220)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);

// Copies a hundredth of a pixel apart: the crossings no longer coincide exactly.
void BM_ShiftedBowTies(benchmark::State& state) {
    merge(state, bowTies(int(state.range(0)), 0.01f));
}
BENCHMARK(BM_ShiftedBowTies)->Arg(50)->Arg(100)->Arg(150)->Arg(220)->Arg(400)->Unit(benchmark::kMillisecond);

// Copies a thousandth of a pixel apart: no two alike, but on the merge's grid of 1/100 px ten at a time
// fall on each other.
void BM_GridStackedBowTies(benchmark::State& state) {
    merge(state, bowTies(int(state.range(0)), 0.001f));
}
BENCHMARK(BM_GridStackedBowTies)->Arg(50)->Arg(100)->Arg(150)->Arg(220)->Unit(benchmark::kMillisecond);

void BM_FanOfBowTies(benchmark::State& state) {
    merge(state, fanOfBowTies(int(state.range(0))));
}
BENCHMARK(BM_FanOfBowTies)->Arg(20)->Arg(40)->Arg(60)->Arg(80)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_RandomPolygons(benchmark::State& state) {
    merge(state, randomPolygons(int(state.range(0)), 1));
}
BENCHMARK(BM_RandomPolygons)->Arg(20)->Arg(50)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_ScatteredPolygons(benchmark::State& state) {
    merge(state, scatteredPolygons(int(state.range(0)), 1));
}
BENCHMARK(BM_ScatteredPolygons)->Arg(300)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_TouchingRectangles(benchmark::State& state) {
    merge(state, test::fullGrid());
}
BENCHMARK(BM_TouchingRectangles)->Unit(benchmark::kMillisecond);

void BM_PolygonMesh(benchmark::State& state) {
    merge(state, polygonMesh());
}
BENCHMARK(BM_PolygonMesh)->Unit(benchmark::kMillisecond);

// The estimate alone, as the merge asks for it, on the most crowded inputs above.
void work(benchmark::State& state, const std::vector<Outline>& outlines) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(mergeWork(outlines, kMergeWorkBudget));
    }
}
BENCHMARK_CAPTURE(work, RandomPolygons300, randomPolygons(300, 1))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(work, ScatteredPolygons1024, scatteredPolygons(1024, 1))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(work, TouchingRectangles, test::fullGrid())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(work, PolygonMesh, polygonMesh())->Unit(benchmark::kMillisecond);

// Real shows: every merge of theirs has to stay as it is.
void preset(benchmark::State& state, const char* folder, const char* file) {
    merge(state, presetOutlines(std::string(folder) + "/" + file));
}
BENCHMARK_CAPTURE(preset, FacesPolygons, GLOWBOUND_REAL_PRESETS,
                  "arena-7.13.2_2-faces_polygons-4-screens-disabled.xml")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(preset, RotatedRectSlices, GLOWBOUND_REAL_PRESETS,
                  "arena-7.17.3_amk-led-4000x8800_rotated-rect-slices.xml")
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace fx

BENCHMARK_MAIN();
