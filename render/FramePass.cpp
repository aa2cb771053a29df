// The frame pass's program and draw.
#include "render/FramePass.h"

#include "render/OutlineGeometryGl.h"
#include "shaders/Embedded.h"

namespace fx {

namespace {

// The lines put before a style's own program: the style as a constant.
std::string styleDefines(int style) {
    return style < 0 ? std::string() : "#define FX_STYLE " + std::to_string(style) + "\n";
}

bool validStyle(int style) {
    return style >= 0 && style < kStyleCount;
}

} // namespace

bool buildFrameProgram(GlProgram& program, std::string* log, int style) {
    return program.link(shaders::program::frameVertex,
                        fragmentSource(shaders::program::frameFragmentBody, styleDefines(style)).c_str(), log);
}

bool FramePrograms::build(std::string* log) {
    background_ = parallelShaderCompile();
    return buildFrameProgram(general_, log);
}

GlProgram& FramePrograms::forStyle(int style, bool wait) {
    if (!validStyle(style) || failed_[size_t(style)] || !general_.built()) {
        return general_;
    }
    GlProgram& own = own_[size_t(style)];
    if (own.built()) {
        return own;
    }
    askedFrames_ = style == askedStyle_ ? askedFrames_ + 1 : 1;
    askedStyle_ = style;
    std::string log; // the program of every style, built with the same text, reported its messages at start
    if (!own.linkPending()) {
        if (!wait && !background_ && askedFrames_ < kSteadyFrames) {
            return general_;
        }
        const std::string fragment = fragmentSource(shaders::program::frameFragmentBody, styleDefines(style));
        if (!own.beginLink(shaders::program::frameVertex, fragment.c_str())) {
            failed_[size_t(style)] = true;
            return general_;
        }
    }
    if (!own.linkFinished(background_ && !wait, &log)) {
        return general_;
    }
    failed_[size_t(style)] = !own.built();
    return own.built() ? own : general_;
}

bool FramePrograms::ownBuilt(int style) const {
    return validStyle(style) && own_[size_t(style)].built();
}

void FramePrograms::release() {
    general_.release();
    for (GlProgram& own : own_) {
        own.release();
    }
    failed_.fill(false);
    askedStyle_ = -1;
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
