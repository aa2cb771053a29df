// Parameter rows into the frame's values.
#include "shell/FrameParamsFromStore.h"

#include "shell/ParamRows.h"

namespace fx {

// Copies each row with the accessor that fits its kind: option() for element choices, colorRgba()
// for the two colours, value() for the rest. Nothing is bounded or combined here. frameUniformsOf
// and markUniformsOf read many of the same rows straight from the store, so a conversion added
// here does not reach them.
FrameParams frameParamsOf(const ParamStore& params) {
    FrameParams p;
    p.style = params.option(row::Style);
    p.colorMode = params.option(row::Colors);
    p.colorA = params.colorRgba(row::ColorA);
    p.colorB = params.colorRgba(row::ColorB);
    p.size = params.value(row::Size);
    p.thickness = params.value(row::Thickness);
    p.inset = params.value(row::Inset);
    p.cornerSize = params.value(row::CornerSize);
    p.effectHeight = params.value(row::EffectHeight);
    p.detail = params.value(row::Detail);
    // Switches are stored as floats, and the comparison is strict: 0.5 itself reads as off, as
    // does a value that is not a number.
    p.joinBorders = params.value(row::JoinBorders) > 0.5f;
    p.cornerRadius = params.value(row::CornerRadius);
    p.speed = params.value(row::Speed);
    p.bpmSync = params.option(row::BpmSync);
    p.animationSpeed = params.value(row::AnimationSpeed);
    p.energy = params.value(row::Energy);
    p.flicker = params.value(row::Flicker);
    p.colorSpeed = params.value(row::ColorSpeed);
    p.audioReact = params.value(row::AudioReact);
    p.reveal = params.value(row::Reveal);
    p.revealMode = params.option(row::RevealMode);
    // revealOf takes this same row as its raw float.
    p.introOnStart = params.value(row::IntroOnStart) > 0.5f;
    p.introTime = params.value(row::IntroTime);
    p.centerMark = params.option(row::CenterMark);
    p.centerSize = params.value(row::CenterSize);
    p.glow = params.value(row::Glow);
    p.glowSize = params.value(row::GlowSize);
    p.hotCore = params.value(row::HotCore);
    p.brightness = params.value(row::Brightness);
    p.fxOpacity = params.value(row::FxOpacity);
    p.frameOnly = params.value(row::FrameOnly) > 0.5f;
    p.sourceMix = params.value(row::SourceMix);
    return p;
}

} // namespace fx
