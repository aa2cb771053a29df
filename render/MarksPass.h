// The centre-marks pass: a ring, crosshair or square at the centre of every outline box.
#pragma once

#include <string>

#include "look/FrameUniforms.h"
#include "render/GlProgram.h"

namespace fx {

class OutlineGeometryGl;

// Builds the marks program: the box vertex shader; the box head and the mark body as fragment body.
bool buildMarksProgram(GlProgram& program, std::string* log);

// Draws the marks into the bound target with the blending already set; the unit table on unit 1.
void drawMarksPass(GlProgram& program, OutlineGeometryGl& geometry, const MarkUniforms& uniforms);

} // namespace fx
