// Glowbound's identity and its drawing hooks.
#include "shell/Glowbound.h"

#include "render/Composition.h"
#include "render/FramePass.h"
#include "render/GlDraw.h"
#include "render/GlLoader.h"
#include "render/MarksPass.h"
#include "shell/FrameRecords.h"
#include "shell/GeometryRequestFromParams.h"
#include "shell/ParamRows.h"
#include "slices/SliceLoader.h"

#include "GlowboundVersion.h"

#include <chrono>
#include <cstring>
#include <string>

namespace {

// Below this reveal nothing of the frames would show: the frame layer is not drawn at all.
constexpr float kRevealVisible = 0.0005f;
// How long a live frame waits for the geometry of a changed request; a build that takes longer is drawn from
// the first frame after it is ready.
constexpr fx::GeometryWait kGeometryBudget{2000};
// How long a frame of the offline host waits for the slice loader's result for a new preset path: far more
// than any working disk needs, so that only a read that hangs lets the frames go on without the new slices.
constexpr std::chrono::milliseconds kOfflineSliceWait{30000};

} // namespace

Glowbound::Glowbound() : FxPlugin(fx::glowboundDescriptor()) {}
Glowbound::~Glowbound() = default;

uint32_t Glowbound::SetHostInfo(const char* name, const char* version) {
    offlineHost.store(name != nullptr && std::strcmp(name, kOfflineHostName) == 0, std::memory_order_relaxed);
    return FxPlugin::SetHostInfo(name, version);
}

bool Glowbound::OnGLInit() {
    std::string log; // collected for a debugger, reported nowhere
    return geometry.initGl() && framePrograms.build(&log) &&
           fx::buildMarksProgram(marksProgram, &log) && fx::buildResampleProgram(resampleProgram, &log);
}

void Glowbound::OnGLDeinit() {
    geometry.releaseGl();
    framePrograms.release();
    marksProgram.release();
    resampleProgram.release();
    smallLayer.release();
}

void Glowbound::OnRender(const fx::FrameContext& frame) {
    namespace row = fx::row;
    const int styleIndex = params.option(row::Style);
    const fx::StyleInfo& style = fx::kStyles[styleIndex];

    refreshGeometry(frame);
    drawSourceLayer(frame);
    fx::advanceClocks(animation, fx::clockParamsOf(params), frame);
    const float reveal = fx::revealOf(params, animation);
    if (reveal <= kRevealVisible) {
        return;
    }

    const fx::FrameValues values = fx::frameValuesOf(params, styleIndex, reveal);
    const fx::ColorSlots slots = fx::colorSlotsOf(style, values.colorMode, params.colorRgba(row::ColorA),
                                                  params.colorRgba(row::ColorB));
    fx::holdSpectrum(animation, frame);
    fx::GlProgram& program = framePrograms.forStyle(styleIndex, offlineHost.load(std::memory_order_relaxed));
    const bool ownProgram = &program != &framePrograms.everyStyle();
    const fx::LayerScale layer = beginFrameLayer(frame, ownProgram ? style.ownFillCost : style.fillCost);
    fx::enablePremultipliedBlending();
    fx::drawFramePass(program, geometry,
                      fx::frameUniformsOf(params, values, slots, animation, frame, layer.aa));
    const int32_t markKind = fx::markKindOf(params.option(row::CenterMark), style);
    if (markKind > 0 && !geometry.tables().layout().boxes.empty()) {
        fx::drawMarksPass(marksProgram, geometry,
                          fx::markUniformsOf(params, values, style, markKind, frame, layer.aa));
    }
    endFrameLayer(frame, layer);
    fx::disableBlending();
}

// Geometry: keeps the slice loader running and hands this frame's request and the loader's current set to the
// geometry worker, which rebuilds only what they changed. New tables are drawn in this frame when they are
// ready within the budget, else from the first frame after. For the offline host, a frame that hands the
// loader a new preset path (the first frame always does) or a reload waits until the loader has served it.
void Glowbound::refreshGeometry(const fx::FrameContext& frame) {
    fx::SliceLoader& loader = fx::SliceLoader::instance();
    const fx::SliceSteering steering = fx::steerSliceLoader(params, loader);
    const bool offline = offlineHost.load(std::memory_order_relaxed);
    if (offline && (!slicesAwaited || steering.presetPath != awaitedPresetPath || steering.reload)) {
        loader.waitUntilSettled(kOfflineSliceWait); // a read that hangs: the frame goes on after the bound
        slicesAwaited = true;
        awaitedPresetPath = steering.presetPath;
    }
    const fx::GeometryRequest request = fx::geometryRequestFromParams(params, frame);
    const fx::SliceSetHandle slices = loader.currentSet();
    geometry.setBuildWait(offline ? fx::kWaitUntilBuilt : kGeometryBudget);
    geometry.refresh(request, slices);
}

// Source layer: the input at "Source Mix", or transparent under "Frame Only" or without an input.
void Glowbound::drawSourceLayer(const fx::FrameContext& frame) {
    fx::disableBlending();
    if (params.value(fx::row::FrameOnly) > 0.5f || frame.inputTexture == 0) {
        fx::clearTransparent();
        return;
    }
    drawSource(frame, params.value(fx::row::SourceMix));
}

// The frame layer: the output itself, or under heavy load a reduced layer.
fx::LayerScale Glowbound::beginFrameLayer(const fx::FrameContext& frame, double fillCost) {
    const double cost = fillCost * geometry.quadArea();
    fx::LayerScale layer = fx::chooseLayerScale(cost, frame.viewport[2], frame.viewport[3]);
    if (smallLayer.begin(layer)) {
        return layer;
    }
    if (layer.small) {
        fx::bindOutput(frame.hostFbo, frame.viewport); // the layer could not be made: draw at full size
    }
    layer = fx::LayerScale{false, frame.viewport[2], frame.viewport[3], 1.0f};
    smallLayer.noteFullSizeFrame();
    return layer;
}

// A reduced layer is resampled onto the host's output with the layer blending still on.
void Glowbound::endFrameLayer(const fx::FrameContext& frame, const fx::LayerScale& layer) {
    if (!layer.small) {
        return;
    }
    fx::bindOutput(frame.hostFbo, frame.viewport);
    fx::resampleOnto(resampleProgram, fullscreenVao, smallLayer.target());
}

namespace {

ffgl::CFFGLPlugin* createGlowbound() {
    return new Glowbound();
}

// Runs when the host de-initialises the library: stops the slice and geometry workers, each within a bounded
// wait; a worker held longer (a read that does not return) keeps the library's code mapped for itself.
void teardown() {
    fx::SliceLoader::instance().stopWorker();
    fx::GeometryWorker::instance().shutdownWithinBound();
}

ffgl::PluginRegistration makeRegistration() {
    ffgl::PluginRegistration r;
    r.factory = createGlowbound;
    r.info.apiMajor = 2;
    r.info.apiMinor = 1;
    std::memcpy(r.info.uniqueId, "zK3w", 4);
    std::memcpy(r.info.name, "QX7 FX Glowbound", 16); // fills the field: no terminator
    r.info.type = ffgl::TypeEffect;
    r.extended.versionMajor = fx::kVersionMajor;
    r.extended.versionMinor = fx::kVersionMinor;
    // What hosts show about the effect: the product, its release and its licence (LICENSE, THIRD-PARTY.txt).
    static const std::string description =
        std::string("28 animated neon frames around every Advanced Output slice: electric, fire, HUD, "
                    "brackets, stripes, EQ. Version ") +
        fx::kVersionText + ", MIT licence.";
    static const std::string about =
        std::string("Glowbound ") + fx::kVersionText + " by the Glowbound authors, under the MIT licence";
    r.extended.description = description.c_str();
    r.extended.about = about.c_str();
    r.extended.extendedDataSize = 0;
    r.extended.extendedData = nullptr;
    r.shortName = "Glowbound";
    r.loadGl = fx::loadGl;
    r.teardown = teardown;
    return r;
}

} // namespace

const ffgl::PluginRegistration& glowboundRegistration() {
    static const ffgl::PluginRegistration registration = makeRegistration();
    return registration;
}
