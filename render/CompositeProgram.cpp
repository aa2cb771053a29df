// The composite program and its one draw.
#include "render/CompositeProgram.h"

#include "render/GlDraw.h"
#include "shaders/Embedded.h"

namespace fx {

// Draws part of a texture across the viewport as one full-screen triangle. Building passes no
// vertex source, so the shared full-screen vertex shader is linked.
bool buildCompositeProgram(GlProgram& program, std::string* log) {
    return buildProgram(program, shaders::composite, nullptr, log);
}

void drawComposite(GlProgram& program, GLuint vertexArray, GLuint texture, const float maxUV[2],
                   float opacity) {
    glUseProgram(program.id());
    bindTexture(0, texture);
    // The sampler takes the unit number, matching the bind above, not the texture's name.
    glUniform1i(program.uniform("uTex"), 0);
    glUniform2f(program.uniform("uMaxUV"), maxUV[0], maxUV[1]);
    glUniform1f(program.uniform("uOp"), opacity);
    drawFullScreenTriangle(vertexArray);
}

} // namespace fx
