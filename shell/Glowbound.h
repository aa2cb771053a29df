// The Glowbound plugin: neon frames around every slice, drawn through FxPlugin's hooks.
#pragma once

#include "ffgl/Dispatch.h"
#include "look/FrameAnimation.h"
#include "look/FramePlan.h"
#include "render/FrameRenderer.h"
#include "shell/FxPlugin.h"
#include "shell/GeometryFeed.h"

#include "GlowboundVersion.h"

#include <atomic>
#include <string>

// The name our own offline renderer gives as the host's: its frames wait for the slice loader's first result
// for a preset path and for every frame's geometry to be built, so that what it renders does not depend on
// the machine's speed. The renderer reads the name where this plugin does, beside the release number.
using fx::kOfflineHostName;

class Glowbound : public fx::FxPlugin {
public:
    Glowbound();
    ~Glowbound() override;

    uint32_t SetHostInfo(const char* name, const char* version) override;

    bool OnGLInit() override;
    void OnGLDeinit() override;
    void OnRender(const fx::FrameContext& frame) override;

private:
    // The steps of one frame, in order; the renderer draws the plan.
    fx::FramePlan planFrame(const fx::FrameParams& values, const fx::FrameContext& frame);
    void refreshGeometry(const fx::FrameParams& values, const fx::FrameContext& frame);

    fx::AnimationState animation;  // clocks, intro and spectrum hold
    fx::GeometryFeed geometryFeed; // the frames' geometry requests on the worker, one build per view size
    fx::FrameRenderer renderer;    // the programs, the reduced layer and the geometry's GL objects
    std::atomic<bool> offlineHost{false}; // the host renders offline: frames wait for slices, geometry, programs
    // Render thread, offline host only: the preset path whose loading a frame has waited for.
    bool slicesAwaited = false;
    std::string awaitedPresetPath;
};

// Identity, factory and library hooks of the Glowbound library.
const ffgl::PluginRegistration& glowboundRegistration();
