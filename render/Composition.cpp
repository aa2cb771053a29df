// The reduced frame layer and its resample.
#include "render/Composition.h"

#include "render/GlDraw.h"
#include "shaders/Embedded.h"

namespace fx {

// Lets a heavy frame be drawn into a smaller target and then stretched over the output. A
// successful begin leaves that target bound and cleared, so the caller draws, binds its own output
// again and calls resampleOnto. Frames that begin turns down are counted until the idle target is
// given up.
bool buildResampleProgram(GlProgram& program, std::string* log) {
    return buildProgram(program, shaders::program::resampleFragmentBody, shaders::program::resampleVertex,
                        log);
}

namespace {

// Full-size frames an unused reduced layer is kept for.
constexpr int32_t kKeepFrames = 120;

} // namespace

bool ReducedLayer::begin(const LayerScale& scale) {
    // Full size is tested first, so a light frame never allocates a target.
    if (!scale.small || !target_.ensure(scale.width, scale.height, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE)) {
        return false;
    }
    const int32_t viewport[4] = {0, 0, scale.width, scale.height};
    bindOutput(target_.framebuffer(), viewport);
    clearTransparent();
    idleFrames_ = 0;
    return true;
}

void ReducedLayer::noteFullSizeFrame() {
    // Counts only while a target exists: the 120th idle frame keeps it, the 121st releases it.
    if (target_.usable() && ++idleFrames_ > kKeepFrames) {
        release();
    }
}

void ReducedLayer::release() {
    target_.release();
    idleFrames_ = 0;
}

void resampleOnto(GlProgram& program, GLuint vertexArray, const GlRenderTarget& layer) {
    if (!program.built() || !layer.usable()) {
        return;
    }
    glUseProgram(program.id());
    bindTexture(0, layer.texture().id());
    glUniform1i(program.uniform("uTex"), 0);
    glUniform2f(program.uniform("uSize"), float(layer.texture().width()), float(layer.texture().height()));
    drawFullScreenTriangle(vertexArray);
}

} // namespace fx
