// The reusable framework class: parameters, frame context and the protected frame flow for any plugin built
// on it.
#pragma once

#include "ffgl/Plugin.h"
#include "look/FrameContext.h"
#include "render/GlProgram.h"
#include "shell/FrameClock.h"
#include "shell/ParamStore.h"
#include "shell/ParamTable.h"

namespace fx {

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
    // The host's time: from the first one accepted on, the frame clock steps by the host's times instead of
    // the monotonic clock's.
    uint32_t SetTime(double seconds) override;

    // ---- the hooks a concrete plugin supplies (host render thread, host context current) ----
    virtual bool OnGLInit() = 0;
    virtual void OnGLDeinit() = 0;
    virtual void OnRender(const FrameContext& frame) = 0;

    const ParamStore& parameters() const { return params; }

protected:
    // Draws the input over the whole viewport at `opacity` with the composite program; nothing without an
    // input or the program. Leaves blending as the caller set it.
    void drawSource(const FrameContext& frame, float opacity);
    // The frame's fallback: an exact copy of the input, or transparent black without input or program.
    void passThrough(const FrameContext& frame);

    PluginDescriptor descriptor;
    ParamStore params;
    int32_t fftParamIndex = -1; // host index of "Audio FFT", -1 without audio input

    bool glUsable = false;    // GL entry points loaded and recent enough
    bool glInitTried = false; // the first-use GL set-up has run
    bool glReady = false;     // it succeeded: OnRender may be called
    uint32_t fullscreenVao = 0;
    GlProgram compositeProgram; // the input, scaled by an opacity, over the viewport

    FrameClock clock;
    MonotonicClock clockSource = steadySeconds; // read once per frame that reaches the clock, until the host
                                                // sends a time

private:
    // The first processed frame's GL set-up: vertex array, composite program, then OnGLInit.
    void setUpGlOnFirstUse(const FrameContext& frame);
};

} // namespace fx
