// Drawing the frame pass as the plugin does, for tests that read the picture back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/FramePass.h"
#include "render/GlDraw.h"
#include "render/GlTexture.h"
#include "render/OutlineGeometryGl.h"
#include "shell/GeometryFeed.h"
#include "tests/render/GlTestContext.h"

namespace fx::test {

// The rows of frame values the shader reads: "uStyle", "uSz", "uFx", "uMot" and "uOut".
struct FrameRows {
    float style[4];
    float size[4];
    float effect[4];
    float motion[4];
    float output[4];
};

// Frame values for a w x h view from its rows, fully revealed, with three colour slots.
inline FrameUniforms frameUniformsOf(const FrameRows& rows, const float (&slots)[3][3], int w, int h) {
    FrameUniforms u;
    u.view[0] = float(w);
    u.view[1] = float(h);
    std::copy(rows.style, rows.style + 4, u.style);
    std::copy(rows.size, rows.size + 4, u.size);
    std::copy(rows.effect, rows.effect + 4, u.effect);
    std::copy(rows.motion, rows.motion + 4, u.motion);
    std::copy(rows.output, rows.output + 4, u.output);
    u.reveal[0] = 1.0f;
    std::copy(&slots[0][0], &slots[0][0] + 9, &u.slots[0][0]);
    return u;
}

// Draws the frame pass with `program` over transparent black into `target` (made or resized to w x h), with
// the plugin's premultiplied blending, and gives the RGBA bytes, bottom row first.
inline std::vector<uint8_t> drawFrameAndRead(GlProgram& program, OutlineGeometryGl& geo, GlRenderTarget& target,
                                             const FrameUniforms& u, int w, int h) {
    EXPECT_TRUE(target.ensure(w, h, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
    const int32_t viewport[4] = {0, 0, w, h};
    bindOutput(target.framebuffer(), viewport);
    clearTransparent();
    enablePremultipliedBlending();
    drawFramePass(program, geo, u);
    disableBlending();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return rgba;
}

// A real context with the outline geometry's GL objects made and the frame program built: the common ground
// of the tests that draw frames. `target` is theirs to size.
class FrameTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(geo.initGl());
        std::string log;
        ASSERT_TRUE(buildFrameProgram(frame, &log)) << log;
    }
    void TearDown() override {
        geo.releaseGl();
        frame.release();
        target.release();
        GlTest::TearDown();
    }

    GeometryFeed feed; // the shell's hand-over to the worker, which geo draws from
    OutlineGeometryGl geo;
    GlProgram frame;
    GlRenderTarget target;
};

} // namespace fx::test
