// The host GL state guard.
#include "render/GlStateGuard.h"

#include "render/GlDraw.h"

namespace fx {

GlStateGuard::GlStateGuard(GLuint hostFramebuffer) : hostFramebuffer_(hostFramebuffer) {
    // The host's output goes to its framebuffer; the frame record names it, GL need not be asked.
    // The viewport is the host's choice of output area and must come back unchanged.
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    for (int i = 0; i < 4; ++i) {
        viewport_[i] = v[i];
    }
}

GlStateGuard::~GlStateGuard() {
    // Hosts draw with their own programs and vertex arrays and expect none of ours bound.
    glUseProgram(0);
    glBindVertexArray(0);
    // A bound array buffer would capture the host's next attribute set-up.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Our passes use units 0 to 7; a texture left there would be sampled or edited by the host.
    for (GLuint unit = 8; unit-- > 0;) {
        bindTexture(unit, 0);
    }
    // Unit 0 active is what the host finds at the start of every call.
    glActiveTexture(GL_TEXTURE0);
    // The host reads the output from its framebuffer, at its viewport.
    glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer_);
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    // Blending back to off and to the default equation and factors.
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ZERO);
    // Switches the passes may touch: all off, as the host hands them over.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Texture uploads change the row alignment; 4 is GL's default.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Errors of ours must not be reported to the host as its own.
    discardGlErrors();
}

} // namespace fx
