// The frame pass's program and draw.
#include "render/FramePass.h"

#include "look/FrameSizes.h"
#include "render/OutlineGeometryGl.h"
#include "shaders/Embedded.h"

namespace fx {

namespace {

// The lines put before a frame program: the style as a constant, and the query features left out.
std::string frameDefines(int style, unsigned features) {
    std::string defines = style < 0 ? std::string() : "#define FX_STYLE " + std::to_string(style) + "\n";
    if ((features & kQueryArcs) == 0) {
        defines += "#define FX_NO_ARCS\n";
    }
    if ((features & kQueryCrowded) == 0) {
        defines += "#define FX_NO_CROWDED\n";
    }
    return defines;
}

bool validStyle(int style) {
    return style >= 0 && style < kStyleCount;
}

} // namespace

bool buildFrameProgram(GlProgram& program, std::string* log, int style, unsigned features) {
    return program.link(
        shaders::program::frameVertex,
        fragmentSource(shaders::program::frameFragmentBody, frameDefines(style, features)).c_str(), log);
}

bool FramePrograms::build(std::string* log) {
    background_ = parallelShaderCompile();
    return buildFrameProgram(general_, log);
}

GlProgram& FramePrograms::forStyle(int style, unsigned features, bool wait) {
    if (!validStyle(style) || !general_.built()) {
        return general_;
    }
    features &= kQueryAll;
    const size_t first = size_t(style) * kFeatureSets;
    const size_t index = first + features;
    GlProgram& own = own_[index];
    if (own.built()) {
        return own;
    }
    // Meanwhile: a built program of the style for more features, the fewest extra first.
    GlProgram* fallback = &general_;
    for (unsigned more = kQueryAll; more != features; more = (more - 1) & kQueryAll) {
        if ((more & features) == features && own_[first + more].built()) {
            fallback = &own_[first + more];
        }
    }
    if (failed_[index]) {
        return *fallback;
    }
    askedFrames_ = int(index) == asked_ ? askedFrames_ + 1 : 1;
    asked_ = int(index);
    std::string log; // the program of every style, built with the same text, reported its messages at start
    if (!own.linkPending()) {
        if (!wait && !background_ && askedFrames_ < kSteadyFrames) {
            return *fallback;
        }
        const std::string fragment =
            fragmentSource(shaders::program::frameFragmentBody, frameDefines(style, features));
        if (!own.beginLink(shaders::program::frameVertex, fragment.c_str())) {
            failed_[index] = true;
            return *fallback;
        }
    }
    if (!own.linkFinished(background_ && !wait, &log)) {
        return *fallback;
    }
    failed_[index] = !own.built();
    return own.built() ? own : *fallback;
}

bool FramePrograms::ownBuilt(int style) const {
    if (!validStyle(style)) {
        return false;
    }
    for (int f = 0; f < kFeatureSets; ++f) {
        if (own_[size_t(style) * kFeatureSets + size_t(f)].built()) {
            return true;
        }
    }
    return false;
}

void FramePrograms::release() {
    general_.release();
    for (GlProgram& own : own_) {
        own.release();
    }
    failed_.fill(false);
    asked_ = -1;
    askedFrames_ = 0;
}

void drawFramePass(GlProgram& program, OutlineGeometryGl& geometry, const FrameUniforms& u) {
    if (!program.built()) {
        return;
    }
    glUseProgram(program.id());
    // Px per fragment of the tables drawn, which may be another size's, scaled to this target.
    glUniform1f(program.uniform("uAA"), u.aa * geometry.drawScale());
    glUniform2fv(program.uniform("uView"), 1, u.view);
    glUniform4fv(program.uniform("uStyle"), 1, u.style);
    glUniform4fv(program.uniform("uSz"), 1, u.size);
    // The tube half width of "Size" and "Thickness", by the formula the reaches and centre marks use.
    glUniform1f(program.uniform("uHw"), tubeHalfWidth(u.size[0], u.size[1]));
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
