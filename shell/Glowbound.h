// The Glowbound plugin: neon frames around every slice, drawn through FxPlugin's hooks.
#pragma once

#include "ffgl/Dispatch.h"
#include "shell/FxPlugin.h"

class Glowbound : public fx::FxPlugin {
public:
    Glowbound();
    ~Glowbound() override;

    bool OnGLInit() override;
    void OnGLDeinit() override;
    void OnRender(const fx::FrameContext& frame) override;
};

// Identity, factory and library hooks of the Glowbound library.
const ffgl::PluginRegistration& glowboundRegistration();
