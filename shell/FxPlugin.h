// The reusable framework class: parameters, frame context and the protected frame flow for any plugin built
// on it.
#pragma once

#include "ffgl/Plugin.h"
#include "shell/ParamStore.h"
#include "shell/ParamTable.h"

namespace fx {

struct FrameContext;

class FxPlugin : public ffgl::CFFGLPlugin {
public:
    explicit FxPlugin(const PluginDescriptor& descriptor);
    ~FxPlugin() override;

    uint32_t InitGL(const ffgl::ViewportRecord* viewport) override;
    uint32_t DeInitGL() override;
    const char* GetParameterDisplay(uint32_t index) override;
    uint32_t SetFloatParameter(uint32_t index, float value) override;
    uint32_t SetTextParameter(uint32_t index, const char* text) override;
    float GetFloatParameter(uint32_t index) override;
    const char* GetTextParameter(uint32_t index) override;
    uint32_t ProcessOpenGL(ffgl::ProcessOpenGLRecord* frame) override;

    // ---- the hooks a concrete plugin supplies (host render thread, host context current) ----
    virtual bool OnGLInit() = 0;
    virtual void OnGLDeinit() = 0;
    virtual void OnRender(const FrameContext& frame) = 0;

    const ParamStore& parameters() const { return params; }

protected:
    PluginDescriptor descriptor;
    ParamStore params;
    int32_t fftParamIndex = -1; // host index of "Audio FFT", -1 without audio input

    bool glUsable = false;    // GL entry points loaded and recent enough
    bool glInitTried = false; // the first-use GL set-up has run
    bool glReady = false;     // it succeeded: OnRender may be called
    uint32_t fullscreenVao = 0;
};

} // namespace fx
