// The Glowbound plugin: neon frames around every slice, drawn through FxPlugin's hooks.
#pragma once

#include "ffgl/Dispatch.h"
#include "render/OutlineGeometryGl.h"
#include "shell/FxPlugin.h"

class Glowbound : public fx::FxPlugin {
public:
    Glowbound();
    ~Glowbound() override;

    bool OnGLInit() override;
    void OnGLDeinit() override;
    void OnRender(const fx::FrameContext& frame) override;

private:
    fx::OutlineGeometryGl geometry; // outlines of the selected slices, kept in step with the loader's set
};

// Identity, factory and library hooks of the Glowbound library.
const ffgl::PluginRegistration& glowboundRegistration();
