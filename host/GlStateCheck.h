// What the host checks after every call into a plugin: the GL state an FFGL host hands over and expects
// back, item by item.
#pragma once

#include <glad/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

constexpr int kCheckedTextureUnits = 8;

struct GlStateSnapshot {
    GLint program = 0;
    GLint vertexArray = 0;
    GLint arrayBuffer = 0;
    GLint texture2d[kCheckedTextureUnits] = {};
    GLint activeTexture = GL_TEXTURE0;
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLboolean blend = GL_FALSE;
    GLint blendEquationRgb = GL_FUNC_ADD;
    GLint blendEquationAlpha = GL_FUNC_ADD;
    GLint blendSrcRgb = GL_ONE;
    GLint blendDstRgb = GL_ZERO;
    GLint blendSrcAlpha = GL_ONE;
    GLint blendDstAlpha = GL_ZERO;
    GLboolean scissor = GL_FALSE;
    GLboolean depth = GL_FALSE;
    GLboolean cull = GL_FALSE;
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint unpackAlignment = 4;
    GLenum error = GL_NO_ERROR; // the first pending error, read (and so cleared) by the capture
};

// The state a host hands over with its framebuffer bound and its viewport set, everything else default.
GlStateSnapshot hostDefaultState(GLuint framebuffer, const int32_t viewport[4]);

// Puts the context into `state` (all but the error).
void applyState(const GlStateSnapshot& state);

// Reads the current state, including one glGetError.
GlStateSnapshot captureState();

// One line per item that differs, "name: expected X, found Y"; empty when the states agree.
std::vector<std::string> stateDifferences(const GlStateSnapshot& expected, const GlStateSnapshot& found);

} // namespace host
