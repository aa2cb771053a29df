// Output composition: the reduced frame layer under heavy load, and its bicubic resample onto the output.
#pragma once

#include <string>

#include "look/FrameUniforms.h"
#include "render/GlProgram.h"
#include "render/GlTexture.h"

namespace fx {

// Builds the resample program: the full-screen vertex shader and the Catmull-Rom resample body.
bool buildResampleProgram(GlProgram& program, std::string* log);

// The reduced frame layer: made on the first heavy frame, reused while its size stays, given back after
// more than 120 full-size frames in a row (so a load that comes and goes does not reallocate it).
class ReducedLayer {
public:
    // Makes the layer at the chosen size (RGBA8, linear, clamped) or keeps it, binds it with its viewport
    // and clears it to transparent. False when the scale is full size or the layer cannot be made: the
    // frame is then drawn at full size.
    bool begin(const LayerScale& scale);

    // Counts a frame drawn at full size; releases the layer after more than 120 of them in a row.
    void noteFullSizeFrame();

    void release();

    bool exists() const { return target_.usable(); }
    const GlRenderTarget& target() const { return target_; }

private:
    GlRenderTarget target_;
    int32_t idleFrames_ = 0; // full-size frames since the layer was last used
};

// Draws the reduced layer over the bound output (the host's framebuffer and viewport) with the blending
// already set, through the resample program.
void resampleOnto(GlProgram& program, GLuint vertexArray, const GlRenderTarget& layer);

} // namespace fx
