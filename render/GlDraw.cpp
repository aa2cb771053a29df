// Small GL helpers.
#include "render/GlDraw.h"

namespace fx {

// Thin wrappers that set GL state for the passes, each touching only the state it names. They keep
// no record of earlier values and restore none, so a pass calls the ones it depends on before it
// draws.
void bindTexture(GLuint unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void ensureVertexArray(GLuint& vao) {
    if (vao == 0) {
        glGenVertexArrays(1, &vao);
    }
}

void releaseVertexArray(GLuint& vao) {
    if (vao != 0) {
        glDeleteVertexArrays(1, &vao);
        vao = 0;
    }
}

void drawFullScreenTriangle(GLuint vao) {
    glBindVertexArray(vao);
    // The core profile refuses to draw without a bound vertex array, even when no attribute is
    // read.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void bindOutput(GLuint framebuffer, const int32_t viewport[4]) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void disableBlending() {
    glDisable(GL_BLEND);
}

void disableScissor() {
    glDisable(GL_SCISSOR_TEST);
}

void clearTransparent() {
    // glClear obeys the scissor box and colour mask, not the viewport.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void enablePremultipliedBlending() {
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Source colour is already multiplied by alpha: 0.5 at alpha 0.5 over 0.4 gives 0.5 + 0.4 *
    // 0.5 = 0.7.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void resetDrawState() {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_RASTERIZER_DISCARD);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glUseProgram(0);
    glBindVertexArray(0);
}

void discardGlErrors() {
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

} // namespace fx
