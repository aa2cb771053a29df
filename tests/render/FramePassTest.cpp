// The frame, centre-mark and resample passes under a real context: the programs build, marks have the
// sizes their kinds give, boxes grow with the glow, and a reduced frame layer resamples close to the
// full-size picture without ever leaving colour above alpha.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "render/Composition.h"
#include "render/FramePass.h"
#include "render/GlDraw.h"
#include "render/MarksPass.h"
#include "render/OutlineGeometryGl.h"
#include "tests/geometry/GeometryFixtures.h"
#include "tests/render/FrameDrawing.h"
#include "tests/render/GlTestContext.h"

namespace fx {
namespace {

struct Pixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
};

Pixels readTarget(GLuint framebuffer, int w, int h) {
    Pixels p;
    p.w = w;
    p.h = h;
    p.rgba.resize(size_t(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return p;
}

// rgb <= alpha in every pixel: a valid premultiplied picture.
bool premultiplied(const Pixels& p) {
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        if (std::max({p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]}) > p.rgba[i + 3]) {
            return false;
        }
    }
    return true;
}

Slice rectSlice(float x0, float y0, float x1, float y1, float viewHeight) {
    return test::sliceFromPoints(test::rectPoints(x0, y0, x1, y1), viewHeight, "r", true);
}

// The frame program's values for a plain white-on-black look: "Size" 10, glow on.
FrameUniforms frameValues(int style, int w, int h, float aa) {
    const float slots[3][3] = {{0.13f, 0.9f, 1.0f}, {0.0f, 0.56f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    FrameUniforms u = test::frameUniformsOf({{float(style), 0.0f, 0.0f, 0.5f},
                                             {10.0f, 1.0f, 6.0f, 30.0f},
                                             {80.0f, 1.0f, 0.0f, 0.0f},
                                             {0.25f, 1.0f, 0.0f, 0.0f},
                                             {1.0f, 7.0f, 1.0f, 1.0f}},
                                            slots, w, h);
    u.aa = aa;
    return u;
}

class FramePasses : public test::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::string log;
        ASSERT_TRUE(buildMarksProgram(marks, &log)) << log;
        ASSERT_TRUE(buildResampleProgram(resample, &log)) << log;
        ensureVertexArray(vao);
    }
    void TearDown() override {
        marks.release();
        resample.release();
        layer.release();
        full.release();
        releaseVertexArray(vao);
        FrameTest::TearDown();
    }

    void refresh(std::vector<Slice> slices, int w, int h, float cornerRadius = 0.0f) {
        GeometryRequest r = test::viewRequest(w, h);
        r.period = 32.0f;
        r.cornerRadius = cornerRadius;
        refreshGeometry(feed, geo, r, test::setOf(std::move(slices), ++version));
    }

    // Draws the marks of every box into a fresh full-size target and reads it back.
    Pixels drawMarks(const MarkUniforms& m, int w, int h) {
        EXPECT_TRUE(full.ensure(w, h, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
        const int32_t viewport[4] = {0, 0, w, h};
        bindOutput(full.framebuffer(), viewport);
        clearTransparent();
        enablePremultipliedBlending();
        drawMarksPass(marks, geo, m);
        disableBlending();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return readTarget(full.framebuffer(), w, h);
    }

    GlProgram marks, resample;
    ReducedLayer layer;
    GlRenderTarget full;
    GLuint vao = 0;
    int32_t version = 0;
};

// A 400 x 200 box centred at (240, 140) of a 480 x 280 view; "Center Size" 1 gives R = 100.
constexpr int MW = 480, MH = 280, CX = 240, CY = 140;

MarkUniforms markValues(int kind, float glow, float glowSize, float size = 1.0f) {
    MarkUniforms m;
    m.view[0] = float(MW);
    m.view[1] = float(MH);
    const float ring[4] = {size, 2.0f, float(kind), 1.0f};
    std::copy(ring, ring + 4, m.ring);
    m.color[0] = m.color[1] = m.color[2] = 1.0f;
    const float out[4] = {glow, std::max(0.7f * glowSize, 0.5f), 1.0f, 1.0f};
    std::copy(out, out + 4, m.output);
    m.grow = glow > 0.001f ? 2.0f * glowSize : 0.0f;
    return m;
}

// One line of a mark crossed by a ray from the box's centre: the middle of its lit pixels on the ray and
// how long a stretch of the ray they make, in px from the centre.
struct Crossing {
    float at, length;
};

// Where a ray from the box's centre in the direction (dx, dy) crosses the mark's lines, out to `reach`
// pixels.
std::vector<Crossing> crossings(const Pixels& p, int dx, int dy, int reach = 130) {
    // The box's centre lies between pixels: the i-th pixel on the ray has its centre i + 1/2 steps out.
    const auto at = [](int centre, int d, int i) {
        return d > 0 ? centre + i : d < 0 ? centre - 1 - i : centre;
    };
    std::vector<Crossing> found;
    const float step = std::hypot(float(dx), float(dy));
    int first = -1;
    for (int i = 0; i <= reach; ++i) {
        const bool lit = i < reach && p.at(at(CX, dx, i), at(CY, dy, i))[3] > 127;
        if (lit && first < 0) {
            first = i;
        } else if (!lit && first >= 0) {
            found.push_back({0.5f * float(first + i) * step, float(i - first) * step});
            first = -1;
        }
    }
    return found;
}

void expectNear(const std::vector<Crossing>& a, const std::vector<Crossing>& b, float tolerance,
                const char* what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].at, b[i].at, tolerance) << what << ", crossing " << i;
    }
}

// The kinds of mark by their shapes: the ring a circle of R ("Center Size" 1 makes it touch the box's longer
// sides), the crosshair a smaller circle with arms on the box's axes only, the square a square inside R (its
// corners on the diagonals, √2 times as far out as its sides). Each is the same on either side of the centre,
// and "Center Size" 0.5 halves it.
TEST_F(FramePasses, MarksHaveTheShapesOfTheirKinds) {
    refresh({rectSlice(40, 40, 440, 240, MH)}, MW, MH);
    for (int kind : {1, 2, 3}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const Pixels p = drawMarks(markValues(kind, 0.0f, 0.0f), MW, MH);
        EXPECT_TRUE(premultiplied(p));
        EXPECT_EQ(p.at(CX, CY)[3], 0) << "the centre is lit";
        const std::vector<Crossing> axis = crossings(p, 1, 0), diagonal = crossings(p, 1, 1, 90);
        expectNear(crossings(p, -1, 0), axis, 1.0f, "left and right");
        expectNear(crossings(p, 0, -1, 100), crossings(p, 0, 1, 100), 1.0f, "down and up");
        expectNear(crossings(p, -1, -1, 90), diagonal, 1.5f, "the diagonal's two ends");
        ASSERT_FALSE(axis.empty());
        ASSERT_EQ(diagonal.size(), 1u) << "one line across the diagonal";
        if (kind == 1) {
            ASSERT_EQ(axis.size(), 1u);
            EXPECT_NEAR(axis[0].at, 100.0f, 1.0f) << "the ring's radius";
            EXPECT_NEAR(diagonal[0].at, axis[0].at, 1.5f) << "not a circle";
        } else if (kind == 2) {
            ASSERT_EQ(axis.size(), 2u) << "a circle and an arm";
            EXPECT_NEAR(diagonal[0].at, axis[0].at, 1.5f) << "not a circle";
            EXPECT_LT(axis[0].at, 60.0f) << "the circle is not small";
            EXPECT_GT(axis[1].length, 20.0f) << "no arm";
            EXPECT_EQ(crossings(p, 0, 1, 100).size(), 2u) << "no arm up";
        } else {
            ASSERT_EQ(axis.size(), 1u);
            EXPECT_LT(axis[0].at, 95.0f) << "the square is not inside R";
            EXPECT_NEAR(diagonal[0].at, axis[0].at * std::sqrt(2.0f), 2.0f) << "not a square";
        }
        const Pixels half = drawMarks(markValues(kind, 0.0f, 0.0f, 0.5f), MW, MH);
        std::vector<Crossing> halved;
        for (const Crossing& c : axis) {
            halved.push_back({0.5f * c.at, 0.5f * c.length});
        }
        expectNear(crossings(half, 1, 0), halved, 1.5f, "Center Size 0.5");
    }
}

// The ring of R = 100 touches the box's top and bottom edges: without glow the quad ends there; with
// "Glow Size" 10 it reaches 20 px further, and the glow ends with it.
TEST_F(FramePasses, BoxesGrowByTwiceTheGlowSize) {
    refresh({rectSlice(40, 40, 440, 240, MH)}, MW, MH);
    const Pixels plain = drawMarks(markValues(1, 0.0f, 10.0f), MW, MH);
    EXPECT_GT(plain.at(CX, CY + 99)[3], 0);
    EXPECT_EQ(plain.at(CX, CY + 103)[3], 0);
    const Pixels glowing = drawMarks(markValues(1, 1.0f, 10.0f), MW, MH);
    EXPECT_GT(glowing.at(CX, CY + 108)[3], 0);
    EXPECT_EQ(glowing.at(CX, CY + 123)[3], 0);
    EXPECT_TRUE(premultiplied(glowing));
}

// Draws the frame pass with `program` into a fresh full-size target and reads it back.
Pixels drawFrameWith(GlProgram& program, OutlineGeometryGl& geo, GlRenderTarget& target, int style, int w,
                     int h) {
    Pixels p;
    p.w = w;
    p.h = h;
    p.rgba = test::drawFrameAndRead(program, geo, target, frameValues(style, w, h, 1.0f), w, h);
    return p;
}

// Frames drawn at 0.4 and 0.5 of the view and resampled, against the same frames drawn at full size.
TEST_F(FramePasses, ReducedLayerResamplesCloseToFullSize) {
    constexpr int w = 320, h = 180;
    refresh({rectSlice(20, 20, 300, 160, h), rectSlice(60, 50, 140, 130, h)}, w, h);
    for (int style : {0, 27}) {
        const int32_t viewport[4] = {0, 0, w, h};
        const Pixels reference = drawFrameWith(frame, geo, full, style, w, h);
        EXPECT_TRUE(premultiplied(reference));
        enablePremultipliedBlending();

        for (double cost : {1.0e8, 20.0e6 / (0.5 * 0.5)}) {
            const LayerScale scale = chooseLayerScale(cost, w, h);
            ASSERT_TRUE(scale.small);
            ASSERT_TRUE(layer.begin(scale));
            drawFramePass(frame, geo, frameValues(style, w, h, scale.aa));
            bindOutput(full.framebuffer(), viewport);
            clearTransparent();
            resampleOnto(resample, vao, layer.target());
            const Pixels resampled = readTarget(full.framebuffer(), w, h);
            ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

            EXPECT_TRUE(premultiplied(resampled)) << "style " << style << " at " << scale.width;
            // Mean absolute difference over the pixels either picture draws.
            double sum = 0.0;
            int drawn = 0;
            for (size_t i = 0; i < reference.rgba.size(); i += 4) {
                if (reference.rgba[i + 3] == 0 && resampled.rgba[i + 3] == 0) {
                    continue;
                }
                ++drawn;
                for (int c = 0; c < 4; ++c) {
                    sum += std::abs(int(reference.rgba[i + c]) - int(resampled.rgba[i + c])) / 255.0;
                }
            }
            ASSERT_GT(drawn, 1000);
            const double mean = sum / (4.0 * drawn);
            EXPECT_LT(mean, 0.06) << "style " << style << " at " << scale.width << " x " << scale.height;
        }
        disableBlending();
    }
}

TEST_F(FramePasses, ReducedLayerIsKeptFor120FullSizeFrames) {
    const LayerScale small = chooseLayerScale(1.0e8, 200, 100);
    ASSERT_TRUE(layer.begin(small));
    const GLuint texture = layer.target().texture().id();
    for (int i = 0; i < 120; ++i) {
        layer.noteFullSizeFrame();
    }
    ASSERT_TRUE(layer.exists());
    ASSERT_TRUE(layer.begin(small));
    EXPECT_EQ(layer.target().texture().id(), texture) << "the same size reuses the layer";
    for (int i = 0; i < 121; ++i) {
        layer.noteFullSizeFrame();
    }
    EXPECT_FALSE(layer.exists());
    EXPECT_FALSE(layer.begin(chooseLayerScale(1.0e6, 200, 100))) << "a light frame makes no layer";
}

// Pixels lit in `a`, and the largest difference of a channel between `a` and `b`.
std::pair<int, int> litAndLargestDifference(const Pixels& a, const Pixels& b) {
    int lit = 0;
    int largest = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        lit += (i % 4 == 3 && a.rgba[i] > 0) ? 1 : 0;
        largest = std::max(largest, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    }
    return {lit, largest};
}

// A style's own program, built for what the tables drawn hold, draws what the program of every style draws:
// a rectangle, a hand-drawn blob (whose many short sections are crowded enough for a cell grid) and a small
// square, in every style.
TEST_F(FramePasses, EachStylesOwnProgramDrawsTheSamePicture) {
    constexpr int w = 256, h = 160;
    refresh({rectSlice(12, 12, 120, 148, h),
             test::sliceFromPoints(test::circlePoints(185.0f, 80.0f, 55.0f, 60, 1.5f), h, "blob", true),
             rectSlice(70, 60, 100, 90, h)},
            w, h);
    const unsigned features = geo.tables().queryFeatures();
    ASSERT_EQ(features, unsigned(kQueryCrowded));
    for (int style = 0; style < kStyleCount; ++style) {
        GlProgram own;
        std::string log;
        ASSERT_TRUE(buildFrameProgram(own, &log, style, features)) << log;
        const Pixels general = drawFrameWith(frame, geo, full, style, w, h);
        const Pixels mine = drawFrameWith(own, geo, full, style, w, h);
        own.release();
        const auto [lit, largest] = litAndLargestDifference(general, mine);
        EXPECT_GT(lit, 2000) << kStyles[style].name;
        EXPECT_LE(largest, 1) << kStyles[style].name;
    }
}

// A program built without the branches of corner arcs or of crowded units draws tables that hold neither
// as the program with every branch does, in every style: two rectangles with sharp corners (neither), with
// rounded corners (arcs only), and beside a hand-drawn blob (a crowded unit only).
TEST_F(FramePasses, ProgramsForFewerFeaturesDrawTheSamePicture) {
    constexpr int w = 256, h = 160;
    struct Scene {
        const char* name;
        float cornerRadius;
        bool blob;
        unsigned features; // what its tables hold
    };
    const Scene scenes[] = {
        {"sharp", 0.0f, false, 0u},
        {"rounded", 10.0f, false, kQueryArcs},
        {"hand-drawn", 0.0f, true, kQueryCrowded},
    };
    for (const Scene& scene : scenes) {
        std::vector<Slice> slices{rectSlice(12, 12, 120, 148, h), rectSlice(70, 60, 100, 90, h)};
        if (scene.blob) {
            slices.push_back(test::sliceFromPoints(test::circlePoints(185.0f, 80.0f, 55.0f, 60, 1.5f), h, "blob",
                                                   true));
        }
        refresh(std::move(slices), w, h, scene.cornerRadius);
        ASSERT_EQ(geo.tables().queryFeatures(), scene.features) << scene.name;
        GlProgram fewer;
        std::string log;
        ASSERT_TRUE(buildFrameProgram(fewer, &log, -1, scene.features)) << log;
        for (int style = 0; style < kStyleCount; ++style) {
            const Pixels every = drawFrameWith(frame, geo, full, style, w, h);
            const Pixels mine = drawFrameWith(fewer, geo, full, style, w, h);
            const auto [lit, largest] = litAndLargestDifference(every, mine);
            EXPECT_GT(lit, 1000) << scene.name << ", " << kStyles[style].name;
            EXPECT_EQ(largest, 0) << scene.name << ", " << kStyles[style].name;
        }
        fewer.release();
    }
}

// Rounded tables drawn with a program for each kind of primitive (every unit's straight sections, then its
// arcs) draw the picture of one program drawing every quad, in every style: rectangles whose glows cross
// (units blend in their order), alone and beside a crowded hand-drawn blob.
TEST_F(FramePasses, ProgramsForEachKindDrawTheSamePictureAsOne) {
    constexpr int w = 256, h = 160;
    struct Scene {
        const char* name;
        bool blob;
        unsigned features; // what its tables hold
    };
    const Scene scenes[] = {
        {"rounded", false, kQueryArcs},
        {"rounded beside a blob", true, kQueryAll},
    };
    for (const Scene& scene : scenes) {
        std::vector<Slice> slices{rectSlice(12, 12, 120, 148, h), rectSlice(70, 60, 100, 90, h),
                                  rectSlice(104, 30, 150, 70, h)};
        if (scene.blob) {
            slices.push_back(
                test::sliceFromPoints(test::circlePoints(190.0f, 100.0f, 50.0f, 60, 1.5f), h, "blob", true));
        }
        refresh(std::move(slices), w, h, 10.0f);
        ASSERT_EQ(geo.tables().queryFeatures(), scene.features) << scene.name;
        EXPECT_GE(geo.kindDraws(), 6) << scene.name << ": each rectangle's straight sections and arcs";
        FrameDrawPrograms split;
        GlProgram straight;
        GlProgram arcs;
        std::string log;
        ASSERT_TRUE(buildFrameProgram(straight, &log, -1, scene.features, kStraightsOnly)) << log;
        ASSERT_TRUE(buildFrameProgram(arcs, &log, -1, scene.features, kArcsOnly)) << log;
        split.straight = &straight;
        split.arcs = &arcs;
        for (int style = 0; style < kStyleCount; ++style) {
            const Pixels one = drawFrameWith(frame, geo, full, style, w, h);
            EXPECT_TRUE(full.ensure(w, h, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
            const int32_t viewport[4] = {0, 0, w, h};
            bindOutput(full.framebuffer(), viewport);
            clearTransparent();
            enablePremultipliedBlending();
            drawFramePass(split, geo, frameValues(style, w, h, 1.0f));
            disableBlending();
            const Pixels byKind = readTarget(full.framebuffer(), w, h);
            ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            const auto [lit, largest] = litAndLargestDifference(one, byKind);
            EXPECT_GT(lit, 1000) << scene.name << ", " << kStyles[style].name;
            EXPECT_EQ(largest, 0) << scene.name << ", " << kStyles[style].name;
        }
        straight.release();
        arcs.release();
    }
}

// Tables with corner arcs get a style's programs for each kind of primitive, built as its own program is:
// at once for an offline host; for a live one, without a background compiler, once the style is kept, one
// program in a frame, the frames meanwhile drawn with one program. Tables without arcs get one program.
TEST_F(FramePasses, RoundedTablesGetAProgramForEachKind) {
    FramePrograms programs;
    std::string log;
    ASSERT_TRUE(programs.build(&log)) << log;
    const bool background = parallelShaderCompile();
    const FrameDrawPrograms offline = programs.forFrame(20, kQueryArcs, true);
    ASSERT_NE(offline.straight, nullptr);
    ASSERT_NE(offline.arcs, nullptr);
    EXPECT_EQ(offline.whole, nullptr);
    EXPECT_NE(offline.straight, offline.arcs);
    EXPECT_TRUE(offline.straight->built() && offline.arcs->built());
    EXPECT_EQ(programs.forFrame(20, kQueryArcs, false).arcs, offline.arcs);
    const FrameDrawPrograms sharp = programs.forFrame(20, 0u, true);
    EXPECT_EQ(sharp.straight, nullptr);
    ASSERT_NE(sharp.whole, nullptr);
    EXPECT_NE(sharp.whole, &programs.everyStyle());

    FrameDrawPrograms live = programs.forFrame(8, kQueryAll, false);
    int frames = 1;
    for (; frames < 2000 && live.whole != nullptr; ++frames) {
        EXPECT_TRUE(live.whole->built());
        if (!background) {
            EXPECT_EQ(live.whole, &programs.everyStyle()) << "no program of the style's own built meanwhile";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(background ? 5 : 0));
        live = programs.forFrame(8, kQueryAll, false);
    }
    ASSERT_NE(live.straight, nullptr);
    ASSERT_NE(live.arcs, nullptr);
    if (!background) {
        EXPECT_EQ(frames, FramePrograms::kSteadyFrames + 1) << "the second program a frame after the first";
    }
    EXPECT_TRUE(programs.ownBuilt(8));
    programs.release();
    EXPECT_FALSE(programs.ownBuilt(8));
    EXPECT_FALSE(programs.ownBuilt(20));
}

// Frames ask for a style's own program without waiting for its build, and get it once it is built; an
// offline host gets it at once.
TEST_F(FramePasses, AStylesOwnProgramIsBuiltWithoutHoldingFrames) {
    FramePrograms programs;
    std::string log;
    ASSERT_TRUE(programs.build(&log)) << log;
    const bool background = parallelShaderCompile();
    GlProgram* drawn = &programs.forStyle(8, kQueryAll, false);
    if (!background) {
        EXPECT_EQ(drawn, &programs.everyStyle()) << "the first frame of a style builds nothing";
    }
    for (int frameNo = 1; frameNo < 2000 && drawn == &programs.everyStyle(); ++frameNo) {
        EXPECT_TRUE(background || frameNo < FramePrograms::kSteadyFrames) << "built once the style is kept";
        std::this_thread::sleep_for(std::chrono::milliseconds(background ? 5 : 0));
        drawn = &programs.forStyle(8, kQueryAll, false);
    }
    EXPECT_TRUE(programs.ownBuilt(8));
    EXPECT_TRUE(drawn->built());
    EXPECT_NE(drawn, &programs.everyStyle());

    // Styles run through one frame each build nothing without a background compiler.
    for (int style = 0; style < 4 && !background; ++style) {
        EXPECT_EQ(&programs.forStyle(style, kQueryAll, false), &programs.everyStyle());
        EXPECT_FALSE(programs.ownBuilt(style));
    }
    GlProgram& offline = programs.forStyle(20, kQueryAll, true);
    EXPECT_TRUE(programs.ownBuilt(20));
    EXPECT_EQ(&offline, &programs.forStyle(20, kQueryAll, false));
    // Tables that hold fewer features are drawn with the style's program for more until their own is built.
    if (!background) {
        EXPECT_EQ(&programs.forStyle(20, kQueryArcs, false), &offline);
    }
    GlProgram& fewer = programs.forStyle(20, kQueryArcs, true);
    EXPECT_TRUE(fewer.built());
    EXPECT_NE(&fewer, &offline);
    EXPECT_EQ(&programs.forStyle(20, kQueryArcs, false), &fewer);
    EXPECT_EQ(&programs.forStyle(-3, kQueryAll, true), &programs.everyStyle()) << "no style of its own";
    programs.release();
    EXPECT_FALSE(programs.ownBuilt(20));
}

// A geometry build that outlasts the frame's budget: the frames meanwhile draw the outlines there were, then
// the new ones from the first frame after they are ready, with no GL error on the way.
TEST_F(FramePasses, FramesDrawTheOldOutlinesUntilTheNewAreBuilt) {
    constexpr int w = 320, h = 180;
    std::mutex lock;
    std::condition_variable opened;
    bool open = true;
    GeometryWorker::Options options;
    options.beforeBuild = [&](const GeometryRequest&) {
        std::unique_lock<std::mutex> guard(lock);
        opened.wait(guard, [&] { return open; });
    };
    GeometryWorker worker(options);
    GeometryFeed liveFeed(worker);
    OutlineGeometryGl live;
    ASSERT_TRUE(live.initGl());
    GeometryRequest r = test::viewRequest(w, h);
    r.period = 32.0f;
    const SliceSetHandle before = test::setOf({rectSlice(20, 20, 300, 160, h)}, 1);
    const SliceSetHandle after =
        test::setOf({rectSlice(20, 20, 300, 160, h), rectSlice(120, 60, 200, 120, h)}, 2);

    // One frame: the lit alpha on the outer outline's left edge and on the inner one's left edge.
    auto drawFrame = [&](const SliceSetHandle& set) {
        refreshGeometry(liveFeed, live, r, set);
        EXPECT_TRUE(full.ensure(w, h, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
        const int32_t viewport[4] = {0, 0, w, h};
        bindOutput(full.framebuffer(), viewport);
        clearTransparent();
        enablePremultipliedBlending();
        drawFramePass(frame, live, frameValues(0, w, h, 1.0f));
        disableBlending();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const Pixels p = readTarget(full.framebuffer(), w, h);
        return std::make_pair(p.at(20, h / 2)[3], p.at(120, h / 2)[3]);
    };

    const auto first = drawFrame(before); // waits until built: the default
    EXPECT_GT(first.first, 40);
    EXPECT_EQ(first.second, 0);

    liveFeed.setBuildWait(std::chrono::milliseconds(2));
    {
        std::lock_guard<std::mutex> guard(lock);
        open = false;
    }
    for (int i = 0; i < 3; ++i) {
        const auto held = drawFrame(after);
        EXPECT_EQ(held, first) << "frame " << i << " draws the outlines there were";
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        open = true;
    }
    opened.notify_all();
    std::pair<uint8_t, uint8_t> now = first;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (now.second == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        now = drawFrame(after);
    }
    EXPECT_GT(now.first, 40);
    EXPECT_GT(now.second, 40) << "the new outline is drawn once built";
    live.releaseGl();
}

} // namespace
} // namespace fx
