// The frame pass's program and draw.
#include "render/FramePass.h"

#include "render/OutlineGeometryGl.h"
#include "shaders/Embedded.h"

namespace fx {

bool buildFrameProgram(GlProgram& program, std::string* log) {
    return buildProgram(program, shaders::program::frameFragmentBody, shaders::program::frameVertex, log);
}

void drawFramePass(GlProgram& program, OutlineGeometryGl& geometry, const FrameUniforms& u) {
    if (!program.built()) {
        return;
    }
    glUseProgram(program.id());
    // Px per fragment of the tables drawn, which may be another size's, scaled to this target.
    glUniform1f(program.uniform("uAA"), u.aa * geometry.drawScale());
    glUniform2fv(program.uniform("uView"), 1, u.view);
    glUniform1i(program.uniform("uJoin"), 0); // mitre joins at outside corners
    glUniform4fv(program.uniform("uStyle"), 1, u.style);
    glUniform4fv(program.uniform("uSz"), 1, u.size);
    glUniform4fv(program.uniform("uFx"), 1, u.effect);
    glUniform4fv(program.uniform("uMot"), 1, u.motion);
    glUniform4fv(program.uniform("uRev"), 1, u.reveal);
    glUniform4fv(program.uniform("uAud"), 1, u.audio);
    glUniform1fv(program.uniform("uSpec"), kHeldBands, u.spectrum);
    glUniform3fv(program.uniform("uSC"), 3, &u.slots[0][0]);
    glUniform4fv(program.uniform("uOut"), 1, u.output);
    glUniform1f(program.uniform("uDir"), u.direction);
    geometry.drawPrimitives(program, 0, 1);
}

} // namespace fx
