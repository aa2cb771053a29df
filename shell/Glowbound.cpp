// Glowbound's identity and its drawing hooks.
#include "shell/Glowbound.h"

#include "render/GlDraw.h"
#include "render/GlLoader.h"
#include "shell/GeometryRequestFromParams.h"
#include "shell/ParamRows.h"
#include "slices/SliceLoader.h"

#include "GlowboundVersion.h"

#include <algorithm>
#include <cstring>

Glowbound::Glowbound() : FxPlugin(fx::glowboundDescriptor()) {}
Glowbound::~Glowbound() = default;

bool Glowbound::OnGLInit() {
    return geometry.initGl();
}

void Glowbound::OnGLDeinit() {
    geometry.releaseGl();
}

void Glowbound::OnRender(const fx::FrameContext& frame) {
    namespace row = fx::row;
    // Geometry: keeps the slice loader running and rebuilds only what this frame's request or the loader's
    // current set changed. The set is held until the frame ends; one published meanwhile comes next frame.
    fx::SliceLoader& loader = fx::SliceLoader::instance();
    fx::steerSliceLoader(params, loader);
    const fx::GeometryRequest request = fx::geometryRequestFromParams(params, frame);
    const fx::SliceSetHandle slices = loader.currentSet();
    geometry.refresh(request, slices);

    // Source layer: the input at "Source Mix", or nothing under "Frame Only".
    fx::disableBlending();
    if (params.value(row::FrameOnly) > 0.5f || frame.inputTexture == 0) {
        fx::clearTransparent();
        return;
    }
    drawSource(frame, params.value(row::SourceMix));
}

namespace {

ffgl::CFFGLPlugin* createGlowbound() {
    return new Glowbound();
}

// Runs when the host de-initialises the library: stops the slice worker within a bounded wait; a worker held
// longer by a read that does not return keeps the library's code mapped for itself.
void teardown() {
    fx::SliceLoader::instance().stopWorker();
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
    r.extended.description =
        "28 animated neon frames around every Advanced Output slice: electric, fire, HUD, "
        "brackets, stripes, EQ. https://glowbound.example";
    r.extended.about = "Glowbound Labs, https://glowbound.example";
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
