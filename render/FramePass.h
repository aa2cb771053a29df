// The frame pass: the neon frames, one instanced quad per outline primitive, drawn with the frame program.
#pragma once

#include <array>
#include <string>

#include "look/FrameUniforms.h"
#include "look/StyleTable.h"
#include "render/GlProgram.h"

namespace fx {

class OutlineGeometryGl;

// Builds the frame program: the outline vertex shader; the outline query, the frame framework and the
// style bodies as fragment body. With a style (0 to kStyleCount - 1), the program draws that style only:
// the other styles' branches are compiled away, which makes every fragment several times cheaper. Without
// one (-1), "uStyle" picks the style. False, with the driver's messages in `log`, when it does not link.
bool buildFrameProgram(GlProgram& program, std::string* log, int style = -1);

// The frame programs of one context: the program of every style, built at start, and each style's own
// program, built when the style is drawn. GL objects live from build to release (render thread, context
// current); the destructor never calls GL.
class FramePrograms {
public:
    // A style asked for this many frames in a row gets its own program built, when the driver cannot build
    // it in the background.
    static constexpr int kSteadyFrames = 8;

    // Builds the program of every style, waiting for it. False with the driver's messages in `log`.
    bool build(std::string* log);

    // The program to draw `style` with in this frame: the style's own once it is built, else the program of
    // every style, which draws the same picture more slowly. Starts the style's own build: at once when
    // the driver builds in the background (later frames look whether it is done, without waiting);
    // otherwise once the style has been asked for kSteadyFrames frames in a row, so that a user running
    // through the styles holds no frame, and a style kept holds one frame once (as long as the start
    // does). With `wait` (a host that renders offline) the style's own program is built at once and
    // waited for. A style whose own program fails to build keeps the program of every style.
    GlProgram& forStyle(int style, bool wait);

    GlProgram& everyStyle() { return general_; }
    bool ownBuilt(int style) const;

    void release();

private:
    GlProgram general_;
    std::array<GlProgram, kStyleCount> own_;
    std::array<bool, kStyleCount> failed_{};
    bool background_ = false; // the driver compiles in the background
    int askedStyle_ = -1;     // the style of the frames in a row so far
    int askedFrames_ = 0;
};

// Draws the frames into the bound target with the blending already set: uses the program, sets its uniforms
// in order, then the geometry's instanced draw (edge texture on unit 0, unit table on unit 1).
void drawFramePass(GlProgram& program, OutlineGeometryGl& geometry, const FrameUniforms& uniforms);

} // namespace fx
