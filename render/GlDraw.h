// Small GL helpers shared by every pass: texture binding, the attribute-less vertex array, full-screen
// drawing, output binding, switches, clearing, error draining.
#pragma once

#include <glad/gl.h>

#include <cstdint>

namespace fx {

// Makes GL_TEXTURE0 + unit active and binds the texture there as GL_TEXTURE_2D.
void bindTexture(GLuint unit, GLuint texture);

// Creates the attribute-less vertex array when `vao` is 0 (it stays 0 when GL gives no name).
void ensureVertexArray(GLuint& vao);

// Deletes the vertex array when there is one and sets `vao` to 0.
void releaseVertexArray(GLuint& vao);

// One triangle over the whole viewport with the attribute-less vertex array; leaves no vertex array bound.
void drawFullScreenTriangle(GLuint vao);

// Binds the framebuffer for drawing and reading and sets the viewport (x, y, width, height).
void bindOutput(GLuint framebuffer, const int32_t viewport[4]);

// Turns blending off: the next draw replaces what the target holds.
void disableBlending();

// Turns the scissor test off, so that the next draw reaches the whole viewport.
void disableScissor();

// Clears the bound framebuffer's colour to transparent black.
void clearTransparent();

// Premultiplied over-compositing: GL_FUNC_ADD with (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) for colour and alpha.
void enablePremultipliedBlending();

// The switches a pass or a failed hook may have left that would change what a full-screen draw writes (colour
// mask, blending, depth, stencil, culling, scissor, rasterizer discard, sRGB writes) back to their defaults,
// and no program or vertex array bound.
void resetDrawState();

// Reads and drops pending GL errors, at most 8 reads (a lost context may report errors for ever).
void discardGlErrors();

} // namespace fx
