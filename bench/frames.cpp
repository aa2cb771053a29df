// Frame cost through the real plugin at 1920 x 1080 under the headless host (llvmpipe without a GPU):
// 16 grid cells and a real show preset, in every style, beside the plugin's pass-through copy of the same
// input in the same run. Reports each case's frame time as a ratio to the copy, and the outline quads'
// area per frame (the pixels the frame pass's fragments cover).
#include "geometry/BuildRequest.h"
#include "geometry/OutlineGeometry.h"
#include "host/EglContext.h"
#include "host/FrameRunner.h"
#include "host/HostSurfaces.h"
#include "host/PluginHost.h"
#include "render/StyleTable.h"
#include "slices/PresetReader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;
const std::string kPlugin = std::string(GLOWBOUND_BUILD_DIR) + "/Glowbound.so";
const std::string kShow =
    std::string(GLOWBOUND_REAL_PRESETS) + "/arena-7.13.2_2-faces_polygons-4-screens-disabled.xml";

// One host, context, input and output for the whole run.
struct Rig {
    host::EglContext gl;
    host::PluginHost plugin;
    host::Image image;
    host::InputTexture input;
    host::OutputTarget output;
    void* instance = nullptr;
    std::map<std::string, uint32_t> index;
    bool ok = false;

    Rig() {
        std::string error;
        if (!gl.create(&error) || !plugin.load(kPlugin, &error) || !plugin.initialise()) {
            std::fprintf(stderr, "frames bench: %s\n", error.c_str());
            return;
        }
        for (const host::ParamInfo& p : plugin.params()) {
            index[p.name] = p.index;
        }
        image = host::testPattern(kWidth, kHeight);
        ok = input.create(image) && output.create(kWidth, kHeight);
        instance = plugin.instantiate(kWidth, kHeight);
        ok = ok && instance != nullptr;
    }
    void set(const char* name, float v) { plugin.setFloat(instance, index.at(name), v); }
    void frame() {
        host::FrameRunner runner(plugin, instance);
        runner.process(host::frameInto(output, &input));
        glFinish();
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

enum Case { kCopy, kGrid, kShowPreset };

double copySeconds = 0.0; // the pass-through copy's time per frame, measured first

// The geometry's quad area for a case, computed on the CPU as the plugin does.
double quadAreaOf(Case c, int style) {
    fx::GeometryRequest r;
    r.viewWidth = kWidth;
    r.viewHeight = kHeight;
    std::shared_ptr<fx::SliceSet> set = std::make_shared<fx::SliceSet>();
    if (c == kGrid) {
        r.source = 1;
        r.gridColumns = 4;
        r.gridRows = 4;
    } else {
        std::ifstream in(kShow, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        fx::readPreset(text.str(), *set);
    }
    const fx::StyleInfo& s = fx::kStyles[style];
    fx::applyStyleShape(r, {s.periodFactor, s.sizeReach, s.effectReach, s.cornerReach},
                        fx::StyleShapeValues{});
    fx::OutlineGeometry geo;
    geo.refreshTables(r, set.get());
    return geo.quadArea();
}

void BM_Frame(benchmark::State& state) {
    Rig& r = rig();
    if (!r.ok) {
        state.SkipWithError("no GL context or plugin");
        return;
    }
    const Case c = Case(state.range(0));
    const int style = int(state.range(1));
    if (c == kShowPreset && !std::ifstream(kShow).good()) {
        state.SkipWithError("the real presets are not beside the checkout");
        return;
    }
    r.set("Reveal", c == kCopy ? 0.0f : 1.0f);
    r.set("Style", float(style));
    r.set("Slices", c == kGrid ? 1.0f : 0.0f);
    r.set("Grid Columns", 4.0f);
    r.set("Grid Rows", 4.0f);
    if (c == kShowPreset) {
        r.plugin.setText(r.instance, r.index.at("Preset File"), kShow.c_str());
        // The slice loader reads the file on its own thread; give it time before measuring.
        for (int i = 0; i < 30; ++i) {
            r.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    for (int i = 0; i < 3; ++i) {
        r.frame(); // geometry built, programs warm
    }
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
        r.frame();
        ++frames;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(frames);
    if (c == kCopy) {
        copySeconds = seconds;
    } else {
        if (copySeconds > 0.0) {
            state.counters["ratio"] = seconds / copySeconds;
        }
        state.counters["quadArea"] = quadAreaOf(c, style);
    }
}

// The copy first, then every style on the grid and on the show preset.
void everyStyle(benchmark::internal::Benchmark* b) {
    b->Args({kCopy, 0});
    for (int c : {kGrid, kShowPreset}) {
        for (int style = 0; style < fx::kStyleCount; ++style) {
            b->Args({c, style});
        }
    }
}

BENCHMARK(BM_Frame)
    ->ArgNames({"case", "style"})
    ->Apply(everyStyle)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
