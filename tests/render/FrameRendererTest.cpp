// The frame renderer drawing real plans: the source layer at its mix, the frames over it, and the GL state
// every draw leaves behind.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "look/FramePlan.h"
#include "render/CompositeProgram.h"
#include "render/FrameRenderer.h"
#include "render/GlDraw.h"
#include "render/GlTexture.h"
#include "shell/GeometryFeed.h"
#include "tests/geometry/GeometryFixtures.h"
#include "tests/render/GlTestContext.h"

namespace fx {
namespace {

constexpr int W = 320;
constexpr int H = 180;
constexpr uint8_t kGrey = 128;

class FrameRendererTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::string log;
        ASSERT_TRUE(buildCompositeProgram(composite, &log)) << log;
        ensureVertexArray(vao);
        ASSERT_NE(vao, 0u);
        ASSERT_TRUE(renderer.initGl(composite, vao, &log)) << log;
        std::vector<uint8_t> grey(size_t(W) * H * 4, kGrey);
        for (size_t i = 3; i < grey.size(); i += 4) {
            grey[i] = 255;
        }
        ASSERT_TRUE(input.create(W, H, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE, grey.data(), GL_RGBA,
                                 GL_UNSIGNED_BYTE));
        ASSERT_TRUE(output.ensure(W, H, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
        frame.inputTexture = input.id();
        frame.textureSize[0] = W;
        frame.textureSize[1] = H;
        frame.viewport[2] = W;
        frame.viewport[3] = H;
        frame.hostFbo = output.framebuffer();
        const GeometryRequest r = test::viewRequest(W, H);
        refreshGeometry(feed, renderer.geometry(), r, test::setOf({test::rectSlice(40, 40, 280, 140)}));
        ASSERT_FALSE(renderer.geometry().tables().units().primitives.empty());
    }
    void TearDown() override {
        renderer.releaseGl();
        composite.release();
        releaseVertexArray(vao);
        input.release();
        output.release();
        GlTest::TearDown();
    }

    // Draws the plan of these values into the host's output, as the plugin does, and reads it back.
    std::vector<uint8_t> drawAndRead(const FrameParams& values) {
        const FramePlan plan = planFrame(values, frame, AnimationState{});
        bindOutput(output.framebuffer(), frame.viewport);
        renderer.draw(plan, frame, true);
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending left on";
        GLint bound = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), output.framebuffer()) << "the host's output is bound afterwards";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        std::vector<uint8_t> rgba(size_t(W) * H * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return rgba;
    }

    GlProgram composite;
    GLuint vao = 0;
    GlTexture input;
    GlRenderTarget output;
    FrameContext frame;
    GeometryFeed feed;
    FrameRenderer renderer;
};

// Which pixels of a picture differ from every pixel being `rgba`.
int pixelsOtherThan(const std::vector<uint8_t>& picture, const uint8_t (&rgba)[4]) {
    int count = 0;
    for (size_t i = 0; i < picture.size(); i += 4) {
        count += picture[i] != rgba[0] || picture[i + 1] != rgba[1] || picture[i + 2] != rgba[2] ||
                 picture[i + 3] != rgba[3];
    }
    return count;
}

// Whatever the output held before, a frame whose frames do not show is its source layer alone.
struct SourceCase {
    const char* name;
    bool frameOnly;
    float sourceMix;
    uint8_t expected[4];
};

const SourceCase kSourceCases[] = {
    {"FullMix", false, 1.0f, {kGrey, kGrey, kGrey, 255}},
    {"QuarterMix", false, 0.25f, {32, 32, 32, 64}},
    {"FrameOnlyIsTransparent", true, 1.0f, {0, 0, 0, 0}},
};

class SourceLayer : public FrameRendererTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourceLayer, HiddenFramesLeaveTheSourceLayerAlone) {
    const SourceCase& c = GetParam();
    bindOutput(output.framebuffer(), frame.viewport);
    glClearColor(0.2f, 0.9f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_BLEND); // a host's state the source layer must not blend with
    FrameParams values;
    values.reveal = 0.0f;
    values.frameOnly = c.frameOnly;
    values.sourceMix = c.sourceMix;
    const std::vector<uint8_t> picture = drawAndRead(values);
    EXPECT_EQ(pixelsOtherThan(picture, c.expected), 0) << int(picture[0]) << " " << int(picture[3]);
}

INSTANTIATE_TEST_SUITE_P(FrameRenderer, SourceLayer, ::testing::ValuesIn(kSourceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The outline runs 40 px in from the sides: the corners of the output lie past the reach of the frames.
TEST_F(FrameRendererTest, FramesAreDrawnOverTheSourceNearTheOutlineOnly) {
    const uint8_t source[4] = {kGrey, kGrey, kGrey, 255};
    const std::vector<uint8_t> picture = drawAndRead(FrameParams{});
    EXPECT_GT(pixelsOtherThan(picture, source), 500) << "the frames show";
    for (const int corner : {0, W - 1, (H - 1) * W, H * W - 1}) {
        const uint8_t* p = &picture[size_t(corner) * 4];
        EXPECT_EQ(p[0], kGrey) << corner;
        EXPECT_EQ(p[3], 255) << corner;
    }
    FrameParams hidden;
    hidden.reveal = 0.0f;
    EXPECT_EQ(pixelsOtherThan(drawAndRead(hidden), source), 0) << "a later hidden frame draws none";
}

} // namespace
} // namespace fx
