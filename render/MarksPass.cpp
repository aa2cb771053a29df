// The centre-marks pass's program and draw.
#include "render/MarksPass.h"

#include "render/OutlineGeometryGl.h"
#include "shaders/Embedded.h"

namespace fx {

bool buildMarksProgram(GlProgram& program, std::string* log) {
    return buildProgram(program, shaders::program::marksFragmentBody, shaders::program::marksVertex, log);
}

void drawMarksPass(GlProgram& program, OutlineGeometryGl& geometry, const MarkUniforms& u) {
    if (!program.built()) {
        return;
    }
    glUseProgram(program.id());
    glUniform2fv(program.uniform("uView"), 1, u.view);
    glUniform4fv(program.uniform("uRing"), 1, u.ring);
    glUniform3fv(program.uniform("uRingCol"), 1, u.color);
    glUniform4fv(program.uniform("uOut"), 1, u.output);
    glUniform1f(program.uniform("uHot"), u.hotCore);
    // Px per fragment of the tables drawn, which may be another size's, scaled to this target.
    glUniform1f(program.uniform("uAA"), u.aa * geometry.drawScale());
    geometry.drawBoxes(program, u.grow, 1);
}

} // namespace fx
