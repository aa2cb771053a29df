// Glowbound's identity and its drawing hooks.
#include "shell/Glowbound.h"

#include "render/GlLoader.h"
#include "shell/FrameParamsFromStore.h"
#include "shell/GeometryRequestFromParams.h"
#include "shell/ParamRows.h"
#include "slices/SliceLoader.h"

#include "GlowboundVersion.h"

#include <chrono>
#include <cstring>
#include <string>

namespace {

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
    return renderer.initGl(compositeProgram, fullscreenVao, &log);
}

void Glowbound::OnGLDeinit() {
    renderer.releaseGl();
}

// Three steps on the parameter values read once: what this frame draws, the outlines it draws around, the
// drawing.
void Glowbound::OnRender(const fx::FrameContext& frame) {
    const fx::FrameParams values = fx::frameParamsOf(params);
    const fx::FramePlan plan = planFrame(values, frame);
    refreshGeometry(values, frame);
    renderer.draw(plan, frame, offlineHost.load(std::memory_order_relaxed));
}

// The plan: the animation advanced by the frame, and what the values draw.
fx::FramePlan Glowbound::planFrame(const fx::FrameParams& values, const fx::FrameContext& frame) {
    fx::advanceAnimation(animation, values, frame);
    return fx::planFrame(values, frame, animation);
}

// Geometry: keeps the slice loader running and hands this frame's request and the loader's current set to the
// geometry worker, which rebuilds only what they changed; the renderer takes the newest tables of the frame's
// size. New tables are drawn in this frame when they are ready within the budget, else from the first frame
// after. For the offline host, a frame that hands the
// loader a new preset path (the first frame always does) or a reload waits until the loader has served it.
void Glowbound::refreshGeometry(const fx::FrameParams& values, const fx::FrameContext& frame) {
    fx::SliceLoader& loader = fx::SliceLoader::instance();
    const fx::SliceSteering steering = fx::steerSliceLoader(params, loader);
    const bool offline = offlineHost.load(std::memory_order_relaxed);
    if (offline && (!slicesAwaited || steering.presetPath != awaitedPresetPath || steering.reload)) {
        loader.waitUntilSettled(kOfflineSliceWait); // a read that hangs: the frame goes on after the bound
        slicesAwaited = true;
        awaitedPresetPath = steering.presetPath;
    }
    const fx::GeometryRequest request = fx::geometryRequestOf(fx::sliceParamValues(params), values, frame);
    const fx::SliceSetHandle slices = loader.currentSet();
    geometryFeed.setBuildWait(offline ? fx::kWaitUntilBuilt : kGeometryBudget);
    fx::refreshGeometry(geometryFeed, renderer.geometry(), request, slices);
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
