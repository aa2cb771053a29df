// The frame's plan from the parameter values, the style table and the animation.
#include "look/FramePlan.h"

#include <algorithm>
#include <iterator>

#include "look/FrameSizes.h"

namespace fx {
namespace {

// Below this reveal nothing of the frames would show: the frame layer is not drawn at all.
constexpr float kRevealVisible = 0.0005f;

// Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7; higher bits are ignored. 0xFF8000
// becomes (1, 0.502, 0).
void unpackColor(uint32_t packed, float out[3]) {
    out[0] = float((packed >> 16) & 0xFFu) / 255.0f;
    out[1] = float((packed >> 8) & 0xFFu) / 255.0f;
    out[2] = float(packed & 0xFFu) / 255.0f;
}

// Drops alpha; the colour slots and the mark colour hold three channels.
void setRgb(float out[3], const Rgba& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
}

void set4(float out[4], float a, float b, float c, float d) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

// The frame's values that both passes share.
struct SharedValues {
    float halfWidth = 0.6f; // tube half width, px
    float glowReach = 0.0f; // "Glow Size" when "Glow" is on, else 0
    float glowSigma = 0.5f;
    float reveal = 1.0f;
};

// Packs the values into the groups of four the frame pass takes, with integers and switches passed
// as floats. It reads the clocks as they stand, so the animation has to be advanced beforehand.
FrameUniforms frameUniformsOf(const FrameParams& p, const SharedValues& v, int32_t styleIndex,
                              const ColorSlots& slots, const AnimationState& a, const FrameContext& frame) {
    FrameUniforms u;
    u.view[0] = float(frame.viewport[2]);
    u.view[1] = float(frame.viewport[3]);
    set4(u.style, float(styleIndex), float(p.colorMode), float(slots.gradientKind), p.hotCore);
    set4(u.size, p.size, p.thickness, p.inset, p.cornerSize);
    // Bass raises the effect height by up to 80 percent at full reaction: height 80 with
    // audioReact 1 and bass 1 gives 144. With audioReact 0 the height is unchanged.
    set4(u.effect, p.effectHeight * (1.0f + 0.8f * p.audioReact * frame.bass), p.energy, p.audioReact,
         frame.audioActive ? 1.0f : 0.0f);
    set4(u.motion, a.marchPhase, a.effectTime, p.flicker, a.colorPhase);
    set4(u.reveal, v.reveal, float(p.revealMode), 0.0f, 0.0f);
    set4(u.audio, frame.bass, frame.mid, frame.high, 0.0f);
    std::copy(std::begin(a.spectrumHold), std::end(a.spectrumHold), u.spectrum);
    for (int i = 0; i < 3; ++i) {
        std::copy(slots.rgb[i], slots.rgb[i] + 3, u.slots[i]);
    }
    set4(u.output, p.glow, v.glowSigma, p.brightness, p.fxOpacity);
    // Opposite in sign to the speed; a speed of 0 counts as forward and gives -1.
    u.direction = p.speed < 0.0f ? 1.0f : -1.0f;
    return u;
}

// Colour mode 0 draws the style's second colour, 1 "Color A", any other "Color B".
MarkUniforms markUniformsOf(const FrameParams& p, const SharedValues& v, const StyleInfo& style, int32_t kind,
                            const FrameContext& frame) {
    MarkUniforms m;
    m.view[0] = float(frame.viewport[2]);
    m.view[1] = float(frame.viewport[3]);
    // The mark's stroke follows the tube width: a half width of 0.6 gives 0.84.
    set4(m.ring, p.centerSize, 1.4f * v.halfWidth, float(kind), v.reveal);
    if (p.colorMode == 0) {
        unpackColor(style.slots[1], m.color);
    } else {
        setRgb(m.color, p.colorMode == 1 ? p.colorA : p.colorB);
    }
    set4(m.output, p.glow, v.glowSigma, p.brightness, p.fxOpacity);
    m.hotCore = p.hotCore;
    // Scales with the glow reach, so it is 0 when the glow is off.
    m.grow = 2.0f * v.glowReach;
    return m;
}

} // namespace

ColorSlots colorSlotsOf(const StyleInfo& style, int32_t colorMode, const Rgba& colorA, const Rgba& colorB) {
    ColorSlots slots;
    for (int i = 0; i < 3; ++i) {
        unpackColor(style.slots[i], slots.rgb[i]);
    }
    slots.gradientKind = style.gradientKind;
    // Palette modes leave here with the style's own slots and gradient kind, just like mode 0.
    if (colorMode != 1 && colorMode != 2) {
        return slots;
    }
    setRgb(slots.rgb[0], colorA);
    if (colorMode == 1) {
        setRgb(slots.rgb[1], colorA);
        setRgb(slots.rgb[2], colorA);
    } else {
        setRgb(slots.rgb[1], colorB);
        // The third slot is the plain average per channel: red (1, 0, 0) and blue (0, 0, 1) give
        // (0.5, 0, 0.5).
        const Rgba mean = {(colorA.r + colorB.r) * 0.5f, (colorA.g + colorB.g) * 0.5f,
                           (colorA.b + colorB.b) * 0.5f, 1.0f};
        setRgb(slots.rgb[2], mean);
    }
    // A style without a gradient stays at 0, so choosing custom colours never switches a gradient
    // on.
    slots.gradientKind = style.gradientKind != 0 ? 2 : 0;
    return slots;
}

int32_t markKindOf(int32_t centerMark, const StyleInfo& style) {
    return centerMark == 0 ? style.markKind : centerMark - 1;
}

// Forwards to the four-float overload, which tests the switch against 0.5; hence the 1 or 0.
float revealOf(const FrameParams& p, const AnimationState& animation) {
    return revealOf(p.reveal, p.introOnStart ? 1.0f : 0.0f, p.introTime, animation.introClock);
}

ClockParams clockParamsOf(const FrameParams& p) {
    ClockParams c;
    c.speed = p.speed;
    c.bpmSync = p.bpmSync;
    c.animationSpeed = p.animationSpeed;
    c.colorSpeed = p.colorSpeed;
    return c;
}

// The clocks go first because revealOf reads the intro clock they have just moved. While the
// reveal is too low to see, the held peaks are frozen, neither decaying nor rising, and continue
// from there once the frames show again.
void advanceAnimation(AnimationState& animation, const FrameParams& values, const FrameContext& frame) {
    advanceClocks(animation, clockParamsOf(values), frame);
    if (revealOf(values, animation) > kRevealVisible) {
        holdSpectrum(animation, frame);
    }
}

// Reads the animation without changing it, so advanceAnimation has to have run for this frame.
// Values used by both the frame and the mark uniforms are computed once and passed to both, which
// keeps tube width, glow and reveal in step.
FramePlan planFrame(const FrameParams& p, const FrameContext& frame, const AnimationState& animation) {
    FramePlan plan;
    // Clamped before it indexes the style table, so an out-of-range option picks the first or last
    // style.
    plan.styleIndex = std::clamp(p.style, 0, kStyleCount - 1);
    const StyleInfo& style = kStyles[plan.styleIndex];
    plan.sourceShown = !p.frameOnly && frame.inputTexture != 0;
    plan.sourceMix = p.sourceMix;
    plan.reveal = revealOf(p, animation);
    // Uses the same threshold as advanceAnimation, so the spectrum peaks are updated in exactly
    // the frames that show the layer.
    plan.frameShown = plan.reveal > kRevealVisible;
    plan.fillCost = style.fillCost;
    plan.ownFillCost = style.ownFillCost;

    SharedValues v;
    v.halfWidth = tubeHalfWidth(p.size, p.thickness);
    v.glowReach = glowReach(p.glow, p.glowSize);
    // Derived from the reach, so it has to follow the line above.
    v.glowSigma = glowSigma(v.glowReach);
    v.reveal = plan.reveal;
    const ColorSlots slots = colorSlotsOf(style, p.colorMode, p.colorA, p.colorB);
    plan.frame = frameUniformsOf(p, v, plan.styleIndex, slots, animation, frame);
    // The kind is resolved even when the frames are hidden; the plan carries both results and
    // leaves the decision to draw to its user.
    plan.markKind = markKindOf(p.centerMark, style);
    plan.marks = markUniformsOf(p, v, style, plan.markKind, frame);
    return plan;
}

} // namespace fx
