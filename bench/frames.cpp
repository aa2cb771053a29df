// Frame cost through the real plugin at 1920 x 1080 under the headless host (llvmpipe without a GPU):
// 16 grid cells and a real show preset (with sharp and with rounded corners), in every style, beside the
// plugin's pass-through copy of the same input in the same run. Reports each case's frame time as a ratio to the
// copy, and the outline quads' area per frame (the pixels the frame pass's fragments cover). Also the frame
// pass alone by its parts, and its overdraw: fragments shaded per pixel lit.
#include "geometry/GeometryRequest.h"
#include "geometry/OutlineGeometry.h"
#include "host/FrameRunner.h"
#include "host/GlContext.h"
#include "host/HostSurfaces.h"
#include "host/PluginHost.h"
#include "look/StyleTable.h"
#include "render/FramePass.h"
#include "render/GlDraw.h"
#include "render/OutlineGeometryGl.h"
#include "shaders/Embedded.h"
#include "shell/GeometryFeed.h"
#include "slices/PresetReader.h"
#include "tests/geometry/GeometryFixtures.h"

#include "GlowboundVersion.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr int32_t kSmallWidth = 960, kSmallHeight = 540; // the crowding cases' view
const std::string kPlugin = std::string(GLOWBOUND_BUILD_DIR) + "/Glowbound.so";
const std::string kShow =
    std::string(GLOWBOUND_REAL_PRESETS) + "/arena-7.13.2_2-faces_polygons-4-screens-disabled.xml";

// One host, context, input and output for the whole run.
struct Rig {
    host::GlContext gl;
    host::PluginHost plugin;
    host::Image image;
    host::InputTexture input;
    host::OutputTarget output;
    host::OutputTarget smallOutput;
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
        ok = input.create(image) && output.create(kWidth, kHeight) && smallOutput.create(kSmallWidth, kSmallHeight);
        instance = plugin.instantiate(kWidth, kHeight);
        ok = ok && instance != nullptr;
        // As the offline renderer: every frame waits for its geometry and for the style's own program, so
        // the frames timed are drawn with what a live host draws with once both are ready.
        ok = ok && plugin.setHostInfo(instance, fx::kOfflineHostName, fx::kVersionText);
    }
    void set(const char* name, float v) { plugin.setFloat(instance, index.at(name), v); }
    void frame(bool small = false) {
        host::FrameRunner runner(plugin, instance);
        runner.process(host::frameInto(small ? smallOutput : output, &input));
        glFinish();
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

enum Case { kCopy, kGrid, kShowPreset, kShowRounded }; // the show with "Corner Radius" 12

double copySeconds = 0.0; // the pass-through copy's time per frame, measured first

// CPU seconds the whole process has used, llvmpipe's threads included: on a shared machine the CPU time of
// a frame is steadier than its wall time.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The slices of the real show preset.
std::shared_ptr<fx::SliceSet> showSlices() {
    std::shared_ptr<fx::SliceSet> set = std::make_shared<fx::SliceSet>();
    std::ifstream in(kShow, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    fx::readPreset(text.str(), *set);
    return set;
}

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
        set = showSlices();
    }
    const fx::StyleInfo& s = fx::kStyles[style];
    fx::StyleShapeValues values;
    values.cornerRadius = c == kShowRounded ? 12.0f : 0.0f;
    fx::applyStyleShape(r, s.reach, values);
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
    const bool show = c == kShowPreset || c == kShowRounded;
    if (show && !std::ifstream(kShow).good()) {
        state.SkipWithError("the real presets are not beside the checkout");
        return;
    }
    r.set("Reveal", c == kCopy ? 0.0f : 1.0f);
    r.set("Style", float(style));
    r.set("Slices", c == kGrid ? 1.0f : 0.0f);
    r.set("Grid Columns", 4.0f);
    r.set("Grid Rows", 4.0f);
    r.set("Corner Radius", c == kShowRounded ? 12.0f : 0.0f);
    if (show) {
        r.plugin.setText(r.instance, r.index.at("Preset File"), kShow.c_str());
        // The slice loader reads the file on its own thread; give it time before measuring.
        for (int i = 0; i < 30; ++i) {
            r.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    for (int i = 0; i < fx::FramePrograms::kSteadyFrames + 3; ++i) {
        r.frame(); // geometry built, the style's own program built and warm
    }
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    int64_t frames = 0;
    for (auto _ : state) {
        r.frame();
        ++frames;
    }
    state.counters["cpuMs"] = 1e3 * (processCpuSeconds() - cpuStart) / double(std::max<int64_t>(frames, 1));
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

// The copy first, then every style on the grid, on the show preset and on the show with rounded corners.
void everyStyle(benchmark::internal::Benchmark* b) {
    b->Args({kCopy, 0});
    for (int c : {kGrid, kShowPreset, kShowRounded}) {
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

// The 16-cell grid and the 1024-cell grid (64 x 16 cells) at 960 x 540: the same pixels covered, by 64 times
// the outlines. "over16" is a 1024-cell frame's CPU time over the 16-cell frame of the same style measured
// earlier in the run.
void BM_GridCrowding(benchmark::State& state) {
    Rig& r = rig();
    if (!r.ok) {
        state.SkipWithError("no GL context or plugin");
        return;
    }
    static std::map<int64_t, double> grid16Ms; // by style
    const bool crowded = state.range(0) != 0;
    const int64_t style = state.range(1);
    r.set("Reveal", 1.0f);
    r.set("Style", float(style));
    r.set("Slices", 1.0f);
    r.set("Grid Columns", crowded ? 64.0f : 4.0f);
    r.set("Grid Rows", crowded ? 16.0f : 4.0f);
    r.set("Corner Radius", 0.0f);
    for (int i = 0; i < fx::FramePrograms::kSteadyFrames + 3; ++i) {
        r.frame(true);
    }
    const double cpuStart = processCpuSeconds();
    int64_t frames = 0;
    for (auto _ : state) {
        r.frame(true);
        ++frames;
    }
    const double cpuMs = 1e3 * (processCpuSeconds() - cpuStart) / double(std::max<int64_t>(frames, 1));
    state.counters["cpuMs"] = cpuMs;
    if (!crowded) {
        grid16Ms[style] = cpuMs;
    } else if (grid16Ms.count(style) != 0) {
        state.counters["over16"] = cpuMs / grid16Ms[style];
    }
}

BENCHMARK(BM_GridCrowding)
    ->ArgNames({"cells1024", "style"})
    ->ArgsProduct({{0, 1}, {0, 14}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The styles from "Electric" to "Gradient Brackets" on the grid, after the copy they are compared with.
BENCHMARK(BM_Frame)
    ->ArgNames({"case", "style"})
    ->ArgsProduct({{kGrid}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

namespace {

// The frame pass alone on the 16-cell grid, to see where its time goes: the quads with a flat colour, the
// quads with the ownership query only, a style's own frame program (what the plugin draws once it is built),
// and the program of every style drawing that style (what it draws until then).
enum Part { kFlat, kQuery, kOwnProgram, kEveryStyleProgram };
const char* const kFlatBody = "out vec4 oCol;\nvoid main() { oCol = vec4(0.01); }\n";
const char* const kQueryBody =
    "out vec4 oCol;\nvoid main() { FxEdge e; if (!fxEdge(e)) { discard; } oCol = vec4(0.01 * e.d); }\n";

// The request of a grid of cols x rows cells filling a view of width x height, shaped for `style` with the
// parameters' defaults.
fx::GeometryRequest gridRequest(int32_t width, int32_t height, int cols, int rows, int style) {
    fx::GeometryRequest req;
    req.viewWidth = width;
    req.viewHeight = height;
    req.source = 1;
    req.gridColumns = cols;
    req.gridRows = rows;
    const fx::StyleInfo& s = fx::kStyles[style];
    fx::applyStyleShape(req, s.reach, fx::StyleShapeValues{});
    return req;
}

// The frame pass's uniforms for `style` in a view of width x height: the parameters' defaults, fully revealed.
fx::FrameUniforms passUniforms(int style, int32_t width, int32_t height) {
    fx::FrameUniforms u;
    u.view[0] = float(width);
    u.view[1] = float(height);
    const float rows[5][4] = {{float(style), 0, 0, 0.5f}, {10, 1, 6, 60}, {80, 1, 0, 0}, {0.3f, 1, 0, 0},
                              {1, 7, 1, 1}};
    std::copy(rows[0], rows[0] + 4, u.style);
    std::copy(rows[1], rows[1] + 4, u.size);
    std::copy(rows[2], rows[2] + 4, u.effect);
    std::copy(rows[3], rows[3] + 4, u.motion);
    std::copy(rows[4], rows[4] + 4, u.output);
    u.reveal[0] = 1.0f;
    return u;
}

void BM_FramePassParts(benchmark::State& state) {
    Rig& r = rig(); // its context is current
    if (!r.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    const int variant = int(state.range(0));
    const int style = int(state.range(1));
    fx::GeometryFeed feed;
    fx::OutlineGeometryGl geo;
    fx::GlProgram program;
    fx::GlRenderTarget target;
    std::string log;
    bool built = false;
    if (variant == kFlat) {
        built = fx::buildProgram(program, kFlatBody, fx::shaders::program::frameVertex, &log);
    } else if (variant == kQuery) {
        const std::string body = std::string(fx::shaders::EdgeLayout) + fx::shaders::outlineQuery + kQueryBody;
        built = fx::buildProgram(program, body.c_str(), fx::shaders::program::frameVertex, &log);
    } else {
        built = fx::buildFrameProgram(program, &log, variant == kOwnProgram ? style : -1);
    }
    const fx::GeometryRequest req = gridRequest(kWidth, kHeight, 4, 4, style);
    if (!built || !geo.initGl() || !target.ensure(kWidth, kHeight, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE)) {
        state.SkipWithError(log.c_str());
    } else {
        fx::refreshGeometry(feed, geo, req, std::make_shared<fx::SliceSet>());
        const fx::FrameUniforms u = passUniforms(style, kWidth, kHeight);
        const int32_t viewport[4] = {0, 0, kWidth, kHeight};
        for (int warm = 0; warm < 2; ++warm) { // the driver compiles the shader on its first draw
            fx::bindOutput(target.framebuffer(), viewport);
            variant >= kOwnProgram ? fx::drawFramePass(program, geo, u) : (void)0;
            glFinish();
        }
        const double cpuStart = processCpuSeconds();
        for (auto _ : state) {
            fx::bindOutput(target.framebuffer(), viewport);
            fx::clearTransparent();
            fx::enablePremultipliedBlending();
            if (variant >= kOwnProgram) {
                fx::drawFramePass(program, geo, u);
            } else {
                glUseProgram(program.id());
                glUniform2f(program.uniform("uView"), float(kWidth), float(kHeight));
                geo.drawPrimitives(program, 0, 1);
            }
            fx::disableBlending();
            glFinish();
        }
        state.counters["cpuMs"] =
            1e3 * (processCpuSeconds() - cpuStart) / double(std::max<int64_t>(state.iterations(), 1));
        state.counters["quadArea"] = geo.quadArea();
    }
    geo.releaseGl();
    program.release();
    target.release();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

BENCHMARK(BM_FramePassParts)
    ->ArgNames({"part", "style"})
    ->Args({kFlat, 0})
    ->Args({kQuery, 0})
    ->ArgsProduct({{kOwnProgram, kEveryStyleProgram}, {0, 27}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Every style's own program beside the program of every style, for the heavy-load guard's cost table.
BENCHMARK(BM_FramePassParts)
    ->ArgNames({"part", "style"})
    ->ArgsProduct({{kOwnProgram, kEveryStyleProgram}, benchmark::CreateDenseRange(1, 26, 1)})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The frame pass alone on the real show at 1920 x 1080, sharp and with "Corner Radius" 12, drawn with the
// style's own program for the tables' features (one draw, "draws" 1) and, rounded, with its programs for one
// kind of primitive each (a unit's straight sections, then its arcs: what the plugin draws). "perSharp" is a
// rounded frame's CPU time over the sharp frame of the same style measured earlier in the run. Probes that
// draw wrong pictures, for where the time goes: every quad with the straight sections' program, with the
// arcs' program, and with the program built for tables without arcs (what the arcs' branches cost at all).
enum KindDraw { kSharpOne, kRoundedOne, kRoundedSplit, kRoundedAllStraight, kRoundedAllArcs, kRoundedNoArcs };

void BM_FrameKinds(benchmark::State& state) {
    Rig& r = rig(); // its context is current
    if (!r.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    if (!std::ifstream(kShow).good()) {
        state.SkipWithError("the real presets are not beside the checkout");
        return;
    }
    static std::map<int64_t, double> sharpMs; // by style
    const KindDraw draw = KindDraw(state.range(0));
    const int style = int(state.range(1));
    fx::GeometryFeed feed;
    fx::OutlineGeometryGl geo;
    fx::GlRenderTarget target;
    fx::GeometryRequest req = gridRequest(kWidth, kHeight, 4, 4, style); // shaped for the style
    req.source = 0;
    req.cornerRadius = draw == kSharpOne ? 0.0f : 12.0f;
    std::string log;
    if (!geo.initGl() || !target.ensure(kWidth, kHeight, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE)) {
        state.SkipWithError("no target");
        return;
    }
    fx::refreshGeometry(feed, geo, req, showSlices());
    const unsigned features = geo.tables().queryFeatures();
    fx::GlProgram one;
    fx::GlProgram straight;
    fx::GlProgram arcs;
    const unsigned oneFeatures = draw == kRoundedNoArcs ? features & ~unsigned(fx::kQueryArcs) : features;
    bool built = fx::buildFrameProgram(one, &log, style, oneFeatures);
    built = built && fx::buildFrameProgram(straight, &log, style, features, fx::kStraightsOnly);
    built = built && fx::buildFrameProgram(arcs, &log, style, features, fx::kArcsOnly);
    fx::FrameDrawPrograms programs;
    programs.whole = draw == kRoundedSplit ? nullptr
                     : draw == kRoundedAllStraight ? &straight
                     : draw == kRoundedAllArcs   ? &arcs
                                                 : &one;
    programs.straight = &straight;
    programs.arcs = &arcs;
    if (!built) {
        state.SkipWithError(log.c_str());
    } else {
        const fx::FrameUniforms u = passUniforms(style, kWidth, kHeight);
        const int32_t viewport[4] = {0, 0, kWidth, kHeight};
        auto pass = [&] {
            fx::bindOutput(target.framebuffer(), viewport);
            fx::clearTransparent();
            fx::enablePremultipliedBlending();
            fx::drawFramePass(programs, geo, u);
            fx::disableBlending();
            glFinish();
        };
        for (int warm = 0; warm < 2; ++warm) { // the driver compiles the shaders on their first draw
            pass();
        }
        const double cpuStart = processCpuSeconds();
        for (auto _ : state) {
            pass();
        }
        const double cpuMs =
            1e3 * (processCpuSeconds() - cpuStart) / double(std::max<int64_t>(state.iterations(), 1));
        state.counters["cpuMs"] = cpuMs;
        state.counters["draws"] = draw == kRoundedSplit ? double(geo.kindDraws()) : 1.0;
        state.counters["primitives"] = double(geo.tables().units().primitives.size());
        if (draw == kSharpOne) {
            sharpMs[style] = cpuMs;
        } else if (sharpMs.count(style) != 0) {
            state.counters["perSharp"] = cpuMs / sharpMs[style];
        }
    }
    geo.releaseGl();
    one.release();
    straight.release();
    arcs.release();
    target.release();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

BENCHMARK(BM_FrameKinds)
    ->ArgNames({"draw", "style"})
    ->ArgsProduct({{kSharpOne, kRoundedOne, kRoundedSplit, kRoundedAllStraight, kRoundedAllArcs, kRoundedNoArcs},
                   {0, 14, 23}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Overdraw of the frame pass: a style's own program built with its fragment counters on (FX_COUNT_FRAGMENTS
// in shaders/outlineQuery.glsl) counts the fragments that run the ownership query ("shaded") and those that
// own their pixel ("owned"); the target read back counts the pixels the frame lights ("lit", alpha above 0).
// Scenes: the 16-cell grid at 1920 x 1080, a crowded grid (64 x 16 cells at 960 x 540, whose cells are
// narrower than the frame's reach) and the real show preset at 1920 x 1080, with sharp corners and with
// "Corner Radius" 12 (whose corners are arcs, so its programs take the arc paths). The atomic counters serialise the
// fragments, so the time is not the pass's time: BM_FramePassParts measures that.
enum Scene { kGrid16, kGrid1024, kShowScene, kShowRoundedScene };

const char* const kCounterDefines = "#extension GL_ARB_shader_atomic_counters : require\n"
                                    "#extension GL_ARB_shading_language_420pack : require\n"
                                    "#define FX_COUNT_FRAGMENTS\n";

void BM_FrameOverdraw(benchmark::State& state) {
    Rig& r = rig(); // its context is current
    if (!r.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    const Scene scene = Scene(state.range(0));
    const int style = int(state.range(1));
    const int32_t width = scene == kGrid1024 ? 960 : kWidth;
    const int32_t height = scene == kGrid1024 ? 540 : kHeight;
    const bool show = scene == kShowScene || scene == kShowRoundedScene;
    if (show && !std::ifstream(kShow).good()) {
        state.SkipWithError("the real presets are not beside the checkout");
        return;
    }
    const std::string defines = std::string(kCounterDefines) + "#define FX_STYLE " + std::to_string(style) + "\n";
    const std::string fragment = fx::fragmentSource(fx::shaders::program::frameFragmentBody, defines);
    fx::GeometryFeed feed;
    fx::OutlineGeometryGl geo;
    fx::GlProgram program;
    fx::GlRenderTarget target;
    GLuint counters = 0;
    std::string log;
    const bool built = program.link(fx::shaders::program::frameVertex, fragment.c_str(), &log);
    if (!built || !geo.initGl() || !target.ensure(width, height, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE)) {
        state.SkipWithError(log.empty() ? "no target" : log.c_str());
    } else {
        if (show) {
            fx::GeometryRequest req = gridRequest(width, height, 4, 4, style); // shaped for the style
            req.source = 0;
            req.cornerRadius = scene == kShowRoundedScene ? 12.0f : 0.0f;
            fx::refreshGeometry(feed, geo, req, showSlices());
        } else {
            fx::refreshGeometry(feed, geo,
                                scene == kGrid16 ? gridRequest(width, height, 4, 4, style)
                                                 : gridRequest(width, height, 64, 16, style),
                                std::make_shared<fx::SliceSet>());
        }
        fx::FrameUniforms u = passUniforms(style, width, height);
        // Colours for the slots, so that glow lights pixels as it does in the plugin.
        const float slots[3][3] = {{0.0f, 0.9f, 1.0f}, {1.0f, 0.2f, 0.8f}, {1.0f, 1.0f, 1.0f}};
        std::copy(&slots[0][0], &slots[0][0] + 9, &u.slots[0][0]);
        const int32_t viewport[4] = {0, 0, width, height};
        glGenBuffers(1, &counters);
        glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 0, counters);
        const GLuint zero[2] = {0, 0};
        glBufferData(GL_ATOMIC_COUNTER_BUFFER, sizeof zero, zero, GL_DYNAMIC_READ);
        for (auto _ : state) {
            glBufferSubData(GL_ATOMIC_COUNTER_BUFFER, 0, sizeof zero, zero);
            fx::bindOutput(target.framebuffer(), viewport);
            fx::clearTransparent();
            fx::enablePremultipliedBlending();
            fx::drawFramePass(program, geo, u);
            fx::disableBlending();
            glFinish();
        }
        if (glMemoryBarrier != nullptr) {
            glMemoryBarrier(GL_ATOMIC_COUNTER_BARRIER_BIT);
        }
        GLuint counted[2] = {0, 0};
        glGetBufferSubData(GL_ATOMIC_COUNTER_BUFFER, 0, sizeof counted, counted);
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        fx::bindOutput(target.framebuffer(), viewport);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        double lit = 0.0;
        for (size_t i = 3; i < pixels.size(); i += 4) {
            lit += pixels[i] > 0 ? 1.0 : 0.0;
        }
        const double shaded = double(counted[0]);
        const double owned = double(counted[1]);
        state.counters["shaded"] = shaded;
        state.counters["owned"] = owned;
        state.counters["lit"] = lit;
        state.counters["shadedPerLit"] = lit > 0.0 ? shaded / lit : 0.0;
        state.counters["ownedPerLit"] = lit > 0.0 ? owned / lit : 0.0;
        state.counters["quadArea"] = geo.quadArea();
    }
    glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 0, 0);
    if (counters != 0) {
        glDeleteBuffers(1, &counters);
    }
    geo.releaseGl();
    program.release();
    target.release();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

BENCHMARK(BM_FrameOverdraw)
    ->ArgNames({"scene", "style"})
    ->ArgsProduct({{kGrid16, kGrid1024, kShowScene, kShowRoundedScene}, {0, 1, 27}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

namespace {

// Frames while a parameter that shapes the outlines changes every frame, as an LFO on it would: "Corner
// Radius" on 64 wavy contours of 256 points (every rebuild makes cell grids), and "Join Borders" switched on
// and off on 150 stacked copies of a self-crossing quad (every other rebuild merges them). Live, the plugin
// waits at most its budget for the geometry; "offline" (the host our renderer names) waits until it is
// built, which is what every frame did before the geometry had a worker of its own. Each case runs with the
// frames drawn, and with "Reveal" at 0, where a frame is the pass-through copy plus the frame's geometry
// work, so that the geometry's part shows apart from the software rasteriser's. Reports the worst and the
// median frame as ratios to the copy, and the worst to the median of the same outlines left unchanged.
enum Crowd { kContours, kStacked };
enum Change { kUnchanged, kAnimated, kAnimatedOffline };

std::string presetOf(Crowd crowd) {
    std::string xml = R"(<ScreenSetup><CurrentCompositionTextureSize width="1920" height="1080"/>)"
                      "<screens><Screen><layers>";
    auto polygon = [&xml](const std::vector<fx::Vec2>& points) {
        xml += R"(<Polygon><InputContour closed="1"><points>)";
        char v[64];
        for (fx::Vec2 p : points) {
            std::snprintf(v, sizeof v, R"(<v x="%.3f" y="%.3f"/>)", double(p.x), double(p.y));
            xml += v;
        }
        xml += "</points></InputContour></Polygon>";
    };
    if (crowd == kContours) {
        for (int i = 0; i < 64; ++i) {
            const float cx = 120.0f + 240.0f * float(i % 8), cy = 67.5f + 135.0f * float(i / 8);
            polygon(fx::test::wavyPoints(cx, cy, 50.0f, 256, 8.0f, 9.0f));
        }
    } else {
        for (int i = 0; i < 150; ++i) {
            polygon({{400.0f, 200.0f}, {1500.0f, 880.0f}, {1500.0f, 200.0f}, {400.0f, 880.0f}}); // a bow-tie
        }
    }
    return xml + "</layers></Screen></screens></ScreenSetup>";
}

double copyFrameSeconds = 0.0;
double steadyMedianSeconds[2][2] = {{0.0, 0.0}, {0.0, 0.0}}; // per crowd and drawn: unchanged outlines

void BM_FramesWhileOutlinesChange(benchmark::State& state) {
    Rig& r = rig();
    if (!r.ok) {
        state.SkipWithError("no GL context or plugin");
        return;
    }
    const Crowd crowd = Crowd(state.range(0));
    const Change change = Change(state.range(1));
    const int drawn = int(state.range(2));
    const std::string path = std::string(GLOWBOUND_BUILD_DIR) + "/bench-crowd-" + std::to_string(crowd) + ".xml";
    std::ofstream(path, std::ios::binary) << presetOf(crowd);
    r.plugin.setHostInfo(r.instance, change == kAnimatedOffline ? "Glowbound Render" : "bench host", "1");
    r.set("Style", 0.0f);
    r.set("Slices", 0.0f);
    r.set("Corner Radius", 0.0f);
    r.set("Join Borders", crowd == kStacked ? 1.0f : 0.0f);
    if (copyFrameSeconds == 0.0) {
        r.set("Reveal", 0.0f);
        for (int i = 0; i < 3; ++i) {
            r.frame();
        }
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i) {
            r.frame();
        }
        copyFrameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 20.0;
    }
    r.set("Reveal", float(drawn));
    r.plugin.setText(r.instance, r.index.at("Preset File"), path.c_str());
    // The slice loader reads the file on its own thread, then the geometry is built once: two seconds of
    // frames, at least three.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int i = 0; i < 3 || std::chrono::steady_clock::now() < settled; ++i) {
        r.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<double> times;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        if (change != kUnchanged && crowd == kContours) {
            r.set("Corner Radius", float(frame % 40));
        } else if (change != kUnchanged) {
            r.set("Join Borders", float(frame % 2));
        }
        const auto start = std::chrono::steady_clock::now();
        r.frame();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double worst = times.back();
    if (change == kUnchanged) {
        steadyMedianSeconds[crowd][drawn] = median;
    }
    state.counters["worstToCopy"] = worst / copyFrameSeconds;
    state.counters["medianToCopy"] = median / copyFrameSeconds;
    if (steadyMedianSeconds[crowd][drawn] > 0.0) {
        state.counters["worstToSteadyMedian"] = worst / steadyMedianSeconds[crowd][drawn];
    }
    r.plugin.setHostInfo(r.instance, "bench host", "1");
    r.plugin.setText(r.instance, r.index.at("Preset File"), "");
    r.set("Join Borders", 0.0f);
    r.set("Corner Radius", 0.0f);
}

// Per crowd and per drawn or not: the unchanged outlines first (the median the others are compared with),
// then animated live and animated offline. Drawn contours cost seconds per frame under the software
// rasteriser, so those run fewer frames.
void outlineChanges(benchmark::internal::Benchmark* b, int crowd, int drawn) {
    for (int change : {kUnchanged, kAnimated, kAnimatedOffline}) {
        b->Args({crowd, change, drawn});
    }
}

BENCHMARK(BM_FramesWhileOutlinesChange)
    ->ArgNames({"crowd", "change", "drawn"})
    ->Apply([](benchmark::internal::Benchmark* b) {
        outlineChanges(b, kContours, 0);
        outlineChanges(b, kStacked, 0);
        outlineChanges(b, kStacked, 1);
    })
    ->Iterations(24)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FramesWhileOutlinesChange)
    ->ArgNames({"crowd", "change", "drawn"})
    ->Apply([](benchmark::internal::Benchmark* b) { outlineChanges(b, kContours, 1); })
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
