// The frame pass: the neon frames, one instanced quad per outline primitive, drawn with the frame program.
#pragma once

#include <array>
#include <string>

#include "geometry/OutlineGeometry.h"
#include "look/FrameUniforms.h"
#include "look/StyleTable.h"
#include "render/GlProgram.h"

namespace fx {

class OutlineGeometryGl;

// Builds the frame program: the outline vertex shader; the outline query, the frame framework and the
// style bodies as fragment body. With a style (0 to kStyleCount - 1), the program draws that style only:
// the other styles' branches are compiled away, which makes every fragment several times cheaper. Without
// one (-1), "uStyle" picks the style. `features` (QueryFeature bits) are what the tables drawn with it may
// hold; the branches of the others are left out, which makes every fragment cheaper again. False, with the
// driver's messages in `log`, when it does not link.
bool buildFrameProgram(GlProgram& program, std::string* log, int style = -1, unsigned features = kQueryAll,
                       PrimitiveKinds kinds = kBothKinds);

// The programs a frame draws its primitives with: `whole` draws every quad; or, where the tables hold
// corner arcs and programs for one kind each are built, `straight` draws the straight sections' quads and
// `arcs` the arcs' (whole is then null). A fragment of a program for one kind runs that kind's query only.
struct FrameDrawPrograms {
    GlProgram* whole = nullptr;
    GlProgram* straight = nullptr;
    GlProgram* arcs = nullptr;
};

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

    // The program to draw `style` with in this frame, over tables that hold the QueryFeature bits
    // `features`: the style's own for those features once it is built, else the style's own for more
    // features, else the program of every style; each draws the same picture, the first fastest. Starts the
    // build of the style's own for those features: at once when the driver builds in the background (later
    // frames look whether it is done, without waiting); otherwise once it has been asked for kSteadyFrames
    // frames in a row, so that a user running through the styles holds no frame, and a style kept holds one
    // frame once (as long as the start does). With `wait` (a host that renders offline) it is built at once
    // and waited for. A program that fails to build is not tried again.
    GlProgram& forStyle(int style, unsigned features, bool wait);

    // The programs to draw `style` with in this frame over tables that hold `features`: where they hold
    // corner arcs, the style's own programs for straight sections and for arcs once both are built, else
    // what forStyle gives. The programs for one kind are started as forStyle starts the style's own (without
    // `wait` and without a background build, one of them in a frame); the style's own for both kinds is not
    // built for such tables meanwhile.
    FrameDrawPrograms forFrame(int style, unsigned features, bool wait);

    GlProgram& everyStyle() { return general_; }
    // True when a program of the style's own, for any features, is built.
    bool ownBuilt(int style) const;

    void release();

private:
    static constexpr int kFeatureSets = int(kQueryAll) + 1;
    static constexpr int kKindSets = 3; // PrimitiveKinds
    static constexpr int kOwnPerStyle = kFeatureSets * kKindSets;

    // The style's own program for `features` and `kinds`: built, or its build begun (start) or finished; null
    // while it is not built.
    GlProgram* own(int style, unsigned features, PrimitiveKinds kinds, bool start, bool wait);
    // Counts the frames in a row that ask for the same style and features; true when the style's own
    // programs for them are to be started in this frame.
    bool startNow(int style, unsigned features, bool wait);

    GlProgram general_;
    // The style's own programs, kOwnPerStyle per style: feature set f for kinds k of style s at
    // s * kOwnPerStyle + k * kFeatureSets + f.
    std::array<GlProgram, kStyleCount * kOwnPerStyle> own_;
    std::array<bool, kStyleCount * kOwnPerStyle> failed_{};
    bool background_ = false; // the driver compiles in the background
    int asked_ = -1;          // the program of the frames in a row so far
    int askedFrames_ = 0;
};

// Draws the frames into the bound target with the blending already set: uses the program, sets its uniforms
// in order, then the geometry's instanced draw (edge texture on unit 0, unit table on unit 1).
void drawFramePass(GlProgram& program, OutlineGeometryGl& geometry, const FrameUniforms& uniforms);

// The same with the programs forFrame chose: with programs for one kind each, every unit's straight
// sections, then its arcs (OutlineGeometryGl::drawPrimitivesByKind). The same picture as one program.
void drawFramePass(const FrameDrawPrograms& programs, OutlineGeometryGl& geometry,
                   const FrameUniforms& uniforms);

} // namespace fx
