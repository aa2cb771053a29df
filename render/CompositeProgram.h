// The composite program: the image part of a texture over the whole viewport, scaled by an opacity. The frame
// flow lays the source layer and the pass-through down with it.
#pragma once

#include "render/GlProgram.h"

#include <string>

namespace fx {

// Builds the program from the default full-screen vertex shader and the composite body; the driver's
// messages go to `log` when it fails.
bool buildCompositeProgram(GlProgram& program, std::string* log);

// Draws the texture's part up to maxUV over the whole viewport at `opacity` (premultiplied: colour and alpha
// both scale), with the composite program and the attribute-less vertex array. Blending stays as the caller
// set it.
void drawComposite(GlProgram& program, GLuint vertexArray, GLuint texture, const float maxUV[2],
                   float opacity);

} // namespace fx
