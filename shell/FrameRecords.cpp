// Parameter values into the records of the frame and centre-mark passes.
#include "shell/FrameRecords.h"

#include <algorithm>

#include "look/FrameSizes.h"
#include "shell/ParamRows.h"

namespace fx {
namespace {

// Red sits in bits 16 to 23, and anything above them is masked away. Dividing by 255 makes a full
// byte exactly 1: 0xFF8000 gives 1.0, about 0.502 and 0.0.
void unpackColor(uint32_t packed, float out[3]) {
    out[0] = float((packed >> 16) & 0xFFu) / 255.0f;
    out[1] = float((packed >> 8) & 0xFFu) / 255.0f;
    out[2] = float(packed & 0xFFu) / 255.0f;
}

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

} // namespace

ColorSlots colorSlotsOf(const StyleInfo& style, int32_t colorMode, const Rgba& colorA, const Rgba& colorB) {
    ColorSlots slots;
    // Filled for every mode first, so the early return below already hands back complete slots.
    for (int i = 0; i < 3; ++i) {
        unpackColor(style.slots[i], slots.rgb[i]);
    }
    slots.gradientKind = style.gradientKind;
    if (colorMode != 1 && colorMode != 2) {
        return slots;
    }
    setRgb(slots.rgb[0], colorA);
    if (colorMode == 1) {
        setRgb(slots.rgb[1], colorA);
        setRgb(slots.rgb[2], colorA);
    } else {
        setRgb(slots.rgb[1], colorB);
        // Red (1, 0, 0) and blue (0, 0, 1) give (0.5, 0, 0.5). The alpha is only a filler, since
        // setRgb drops it.
        const Rgba mean = {(colorA.r + colorB.r) * 0.5f, (colorA.g + colorB.g) * 0.5f,
                           (colorA.b + colorB.b) * 0.5f, 1.0f};
        setRgb(slots.rgb[2], mean);
    }
    // A style without a gradient stays flat even with two colours chosen. In mode 1 the three
    // slots are equal, so blending between them still gives Color A.
    slots.gradientKind = style.gradientKind != 0 ? 2 : 0;
    return slots;
}

FrameValues frameValuesOf(const ParamStore& params, int32_t styleIndex, float reveal) {
    FrameValues v;
    v.styleIndex = styleIndex;
    v.colorMode = params.option(row::Colors);
    v.halfWidth = tubeHalfWidth(params.value(row::Size), params.value(row::Thickness));
    v.glowReach = glowReach(params.value(row::Glow), params.value(row::GlowSize));
    // Derived from the reach set on the line above, so the two must stay in this order.
    v.glowSigma = glowSigma(v.glowReach);
    v.reveal = reveal;
    return v;
}

ClockParams clockParamsOf(const ParamStore& params) {
    ClockParams c;
    c.speed = params.value(row::Speed);
    c.bpmSync = params.option(row::BpmSync);
    c.animationSpeed = params.value(row::AnimationSpeed);
    c.colorSpeed = params.value(row::ColorSpeed);
    return c;
}

// Calls the overload that takes plain numbers, with the intro clock taken from the animation
// state.
float revealOf(const ParamStore& params, const AnimationState& animation) {
    return revealOf(params.value(row::Reveal), params.value(row::IntroOnStart), params.value(row::IntroTime),
                    animation.introClock);
}

FrameUniforms frameUniformsOf(const ParamStore& params, const FrameValues& v, const ColorSlots& slots,
                              const AnimationState& a, const FrameContext& frame, float aa) {
    FrameUniforms u;
    const float audioReact = params.value(row::AudioReact);
    u.aa = aa;
    // Viewport elements 2 and 3 are width and height; 0 and 1 hold the origin.
    u.view[0] = float(frame.viewport[2]);
    u.view[1] = float(frame.viewport[3]);
    set4(u.style, float(v.styleIndex), float(v.colorMode), float(slots.gradientKind), params.value(row::HotCore));
    set4(u.size, params.value(row::Size), params.value(row::Thickness), params.value(row::Inset),
         params.value(row::CornerSize));
    // Bass raises the effect height: with audioReact 1 and bass 0.5 the factor is 1.4, and with
    // either at 0 the height stays as set. frameParamsOf passes the row on without this factor.
    set4(u.effect, params.value(row::EffectHeight) * (1.0f + 0.8f * audioReact * frame.bass),
         params.value(row::Energy), audioReact, frame.audioActive ? 1.0f : 0.0f);
    set4(u.motion, a.marchPhase, a.effectTime, params.value(row::Flicker), a.colorPhase);
    set4(u.reveal, v.reveal, float(params.option(row::RevealMode)), 0.0f, 0.0f);
    set4(u.audio, frame.bass, frame.mid, frame.high, 0.0f);
    // The length comes from the source array, so u.spectrum must hold at least as many elements as
    // spectrumHold.
    std::copy(std::begin(a.spectrumHold), std::end(a.spectrumHold), u.spectrum);
    for (int i = 0; i < 3; ++i) {
        std::copy(slots.rgb[i], slots.rgb[i] + 3, u.slots[i]);
    }
    set4(u.output, params.value(row::Glow), v.glowSigma, params.value(row::Brightness),
         params.value(row::FxOpacity));
    // Only a speed strictly below zero gives 1; a speed of zero counts as forward and gives -1.
    u.direction = params.value(row::Speed) < 0.0f ? 1.0f : -1.0f;
    return u;
}

int32_t markKindOf(int32_t centerMark, const StyleInfo& style) {
    // Element 1 therefore turns the mark off even for a style whose own kind is a ring.
    return centerMark == 0 ? style.markKind : centerMark - 1;
}

MarkUniforms markUniformsOf(const ParamStore& params, const FrameValues& v, const StyleInfo& style, int32_t kind,
                            const FrameContext& frame, float aa) {
    MarkUniforms m;
    m.view[0] = float(frame.viewport[2]);
    m.view[1] = float(frame.viewport[3]);
    // The ring record gets 1.4 times the tube's half width, so 0.6 px becomes 0.84.
    set4(m.ring, params.value(row::CenterSize), 1.4f * v.halfWidth, float(kind), v.reveal);
    // Modes above 2 take Color B here, although colorSlotsOf leaves the style's slots in place for
    // them.
    if (v.colorMode == 0) {
        unpackColor(style.slots[1], m.color);
    } else {
        setRgb(m.color, params.colorRgba(v.colorMode == 1 ? row::ColorA : row::ColorB));
    }
    set4(m.output, params.value(row::Glow), v.glowSigma, params.value(row::Brightness),
         params.value(row::FxOpacity));
    m.hotCore = params.value(row::HotCore);
    m.aa = aa;
    // Twice the glow reach, so a reach of 10 gives 20 and a reach of 0 adds nothing.
    m.grow = 2.0f * v.glowReach;
    return m;
}

} // namespace fx
