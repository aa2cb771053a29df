// The frame pass: the neon frames, one instanced quad per outline primitive, drawn with the frame program.
#pragma once

#include <string>

#include "render/FrameUniforms.h"
#include "render/GlProgram.h"

namespace fx {

class OutlineGeometryGl;

// Builds the frame program: the outline vertex shader; the outline query, the frame framework and the
// style bodies as fragment body. False, with the driver's messages in `log`, when it does not link.
bool buildFrameProgram(GlProgram& program, std::string* log);

// Draws the frames into the bound target with the blending already set: uses the program, sets its uniforms
// in order, then the geometry's instanced draw (edge texture on unit 0, unit table on unit 1).
void drawFramePass(GlProgram& program, OutlineGeometryGl& geometry, const FrameUniforms& uniforms);

} // namespace fx
