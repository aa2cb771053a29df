// The frame pass's program and draw.
#include "render/FramePass.h"

#include "look/FrameSizes.h"
#include "render/OutlineGeometryGl.h"
#include "shaders/Embedded.h"

namespace fx {

namespace {

// The lines put before a frame program: the style as a constant, the query features left out, and the kind
// of primitive drawn when it is one.
std::string frameDefines(int style, unsigned features, PrimitiveKinds kinds) {
    std::string defines = style < 0 ? std::string() : "#define FX_STYLE " + std::to_string(style) + "\n";
    if ((features & kQueryArcs) == 0) {
        defines += "#define FX_NO_ARCS\n";
    }
    if ((features & kQueryCrowded) == 0) {
        defines += "#define FX_NO_CROWDED\n";
    }
    if (kinds == kStraightsOnly) {
        defines += "#define FX_ONLY_STRAIGHT\n";
    } else if (kinds == kArcsOnly) {
        defines += "#define FX_ONLY_ARCS\n";
    }
    return defines;
}

bool validStyle(int style) {
    return style >= 0 && style < kStyleCount;
}

} // namespace

bool buildFrameProgram(GlProgram& program, std::string* log, int style, unsigned features,
                       PrimitiveKinds kinds) {
    const std::string fragment =
        fragmentSource(shaders::program::frameFragmentBody, frameDefines(style, features, kinds));
    return program.link(shaders::program::frameVertex, fragment.c_str(), log);
}

bool FramePrograms::build(std::string* log) {
    background_ = parallelShaderCompile();
    return buildFrameProgram(general_, log);
}

bool FramePrograms::startNow(int style, unsigned features, bool wait) {
    const int asked = style * kFeatureSets + int(features);
    askedFrames_ = asked == asked_ ? askedFrames_ + 1 : 1;
    asked_ = asked;
    return wait || background_ || askedFrames_ >= kSteadyFrames;
}

GlProgram* FramePrograms::own(int style, unsigned features, PrimitiveKinds kinds, bool start, bool wait) {
    const size_t index = size_t(style) * kOwnPerStyle + size_t(kinds) * kFeatureSets + features;
    GlProgram& own = own_[index];
    if (own.built()) {
        return &own;
    }
    if (failed_[index] || (!own.linkPending() && !start)) {
        return nullptr;
    }
    std::string log; // the program of every style, built with the same text, reported its messages at start
    if (!own.linkPending()) {
        const std::string fragment =
            fragmentSource(shaders::program::frameFragmentBody, frameDefines(style, features, kinds));
        if (!own.beginLink(shaders::program::frameVertex, fragment.c_str())) {
            failed_[index] = true;
            return nullptr;
        }
    }
    if (!own.linkFinished(background_ && !wait, &log)) {
        return nullptr;
    }
    failed_[index] = !own.built();
    return own.built() ? &own : nullptr;
}

GlProgram& FramePrograms::forStyle(int style, unsigned features, bool wait) {
    if (!validStyle(style) || !general_.built()) {
        return general_;
    }
    features &= kQueryAll;
    const size_t first = size_t(style) * kOwnPerStyle;
    if (own_[first + features].built()) {
        return own_[first + features];
    }
    // Meanwhile: a built program of the style for more features, the fewest extra first.
    GlProgram* fallback = &general_;
    for (unsigned more = kQueryAll; more != features; more = (more - 1) & kQueryAll) {
        if ((more & features) == features && own_[first + more].built()) {
            fallback = &own_[first + more];
        }
    }
    if (failed_[first + features]) {
        return *fallback;
    }
    GlProgram* built = own(style, features, kBothKinds, startNow(style, features, wait), wait);
    return built ? *built : *fallback;
}

FrameDrawPrograms FramePrograms::forFrame(int style, unsigned features, bool wait) {
    FrameDrawPrograms programs;
    features &= kQueryAll;
    const size_t kinds = size_t(style) * kOwnPerStyle + features;
    const bool split = validStyle(style) && general_.built() && (features & kQueryArcs) != 0 &&
                       !failed_[kinds + kStraightsOnly * kFeatureSets] &&
                       !failed_[kinds + kArcsOnly * kFeatureSets];
    if (!split) {
        programs.whole = &forStyle(style, features, wait);
        return programs;
    }
    GlProgram& straight = own_[kinds + kStraightsOnly * kFeatureSets];
    GlProgram& arcs = own_[kinds + kArcsOnly * kFeatureSets];
    if (!straight.built() || !arcs.built()) {
        const bool start = startNow(style, features, wait);
        const bool straightBefore = straight.built();
        own(style, features, kStraightsOnly, start, wait);
        // Without waiting or a background build, the arcs' program starts a frame after the straight
        // sections', so that each holds one frame.
        own(style, features, kArcsOnly, start && (wait || background_ || straightBefore), wait);
    }
    if (straight.built() && arcs.built()) {
        programs.straight = &straight;
        programs.arcs = &arcs;
        return programs;
    }
    // Meanwhile: the style's own program for these features or more, else the program of every style.
    programs.whole = &general_;
    const size_t first = size_t(style) * kOwnPerStyle;
    for (unsigned more = kQueryAll;; more = (more - 1) & kQueryAll) {
        if ((more & features) == features && own_[first + more].built()) {
            programs.whole = &own_[first + more];
        }
        if (more == features) {
            break;
        }
    }
    return programs;
}

bool FramePrograms::ownBuilt(int style) const {
    if (!validStyle(style)) {
        return false;
    }
    for (int f = 0; f < kOwnPerStyle; ++f) {
        if (own_[size_t(style) * kOwnPerStyle + size_t(f)].built()) {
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

namespace {

// Uses the program and sets the frame's uniforms on it.
void useFrameProgram(GlProgram& program, const OutlineGeometryGl& geometry, const FrameUniforms& u) {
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
}

} // namespace

void drawFramePass(GlProgram& program, OutlineGeometryGl& geometry, const FrameUniforms& u) {
    if (!program.built()) {
        return;
    }
    useFrameProgram(program, geometry, u);
    geometry.drawPrimitives(program, 0, 1);
}

void drawFramePass(const FrameDrawPrograms& programs, OutlineGeometryGl& geometry, const FrameUniforms& u) {
    if (programs.whole != nullptr) {
        drawFramePass(*programs.whole, geometry, u);
        return;
    }
    if (programs.straight == nullptr || programs.arcs == nullptr || !programs.straight->built() ||
        !programs.arcs->built()) {
        return;
    }
    useFrameProgram(*programs.straight, geometry, u);
    useFrameProgram(*programs.arcs, geometry, u);
    geometry.drawPrimitivesByKind(*programs.straight, *programs.arcs, 0, 1);
}

} // namespace fx
