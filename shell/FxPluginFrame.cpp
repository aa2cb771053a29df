// FxPlugin's GL life cycle and the protected frame flow of every processed frame.
#include "shell/FxPlugin.h"

#include <cmath>
#include <string>

#include "render/CompositeProgram.h"
#include "render/GlDraw.h"
#include "render/GlLoader.h"
#include "render/GlStateGuard.h"
#include "shell/AudioAnalysis.h"

namespace fx {
namespace {

// The frame's host framebuffer and viewport, bound again between passes and after the plugin's hooks.
void bindHostOutput(const FrameContext& frame) {
    bindOutput(frame.hostFbo, frame.viewport);
}

// Width over hardware width: the part of the host's texture that holds the image.
float imageExtent(uint32_t size, uint32_t hardwareSize) {
    return hardwareSize == 0 ? 1.0f : static_cast<float>(size) / static_cast<float>(hardwareSize);
}

} // namespace

uint32_t FxPlugin::InitGL(const ffgl::ViewportRecord*) {
    glUsable = loadGl();
    glInitTried = false;
    glReady = false;
    // The next processed frame starts the clock afresh.
    forgetLastReading(clock);
    return ffgl::kSuccess;
}

uint32_t FxPlugin::DeInitGL() {
    if (glUsable) {
        try {
            OnGLDeinit();
        } catch (...) {
            // Nothing can be done about it here; the instance goes away all the same.
        }
        compositeProgram.release();
        releaseVertexArray(fullscreenVao);
        discardGlErrors();
    }
    glInitTried = false;
    glReady = false;
    return ffgl::kSuccess;
}

void FxPlugin::drawSource(const FrameContext& frame, float opacity) {
    if (frame.inputTexture == 0 || !compositeProgram.built()) {
        return;
    }
    drawComposite(compositeProgram, fullscreenVao, frame.inputTexture, frame.maxUV, opacity);
}

void FxPlugin::passThrough(const FrameContext& frame) {
    // A hook that failed midway may have left any switch of a pass on.
    resetDrawState();
    if (frame.inputTexture != 0 && compositeProgram.built()) {
        drawSource(frame, 1.0f);
        return;
    }
    clearTransparent();
}

void FxPlugin::setUpGlOnFirstUse(const FrameContext& frame) {
    glInitTried = true;
    bool ready = false;
    try {
        ensureVertexArray(fullscreenVao);
        std::string log; // collected for a debugger, reported nowhere
        bool built = buildCompositeProgram(compositeProgram, &log);
        ready = built && fullscreenVao != 0 && OnGLInit();
    } catch (...) {
        ready = false;
    }
    glReady = ready;
    if (!glReady) {
        // Whatever the hook made before it failed goes now; the instance passes its input through for good.
        try {
            OnGLDeinit();
        } catch (...) {
        }
    }
    bindHostOutput(frame);
}

uint32_t FxPlugin::ProcessOpenGL(ffgl::ProcessOpenGLRecord* record) {
    if (record == nullptr) {
        return ffgl::kFail;
    }
    FrameContext frame;
    if (record->numInputTextures >= 1 && record->inputTextures != nullptr &&
        record->inputTextures[0] != nullptr) {
        const ffgl::TextureRecord& input = *record->inputTextures[0];
        frame.inputTexture = input.handle;
        frame.textureSize[0] = input.width;
        frame.textureSize[1] = input.height;
        frame.maxUV[0] = imageExtent(input.width, input.hardwareWidth);
        frame.maxUV[1] = imageExtent(input.height, input.hardwareHeight);
    }
    if (!descriptor.isSource && frame.inputTexture == 0) {
        return ffgl::kFail;
    }
    if (!glUsable) {
        return ffgl::kFail;
    }
    // Errors the host left behind must not be taken for ours.
    discardGlErrors();

    // From here on every exit hands the host its GL state back.
    GlStateGuard guard(record->hostFbo);
    for (int i = 0; i < 4; ++i) {
        frame.viewport[i] = guard.viewport()[i];
    }
    frame.hostFbo = record->hostFbo;
    if (frame.viewport[2] < 1 || frame.viewport[3] < 1) {
        return ffgl::kFail;
    }

    // A host that sends its time drives the clock with it; otherwise the monotonic clock does.
    const double hostTime = HostTime();
    if (std::isnan(hostTime)) {
        advanceClock(clock, clockSource(), frame, ClockSource::Monotonic);
    } else {
        advanceClock(clock, hostTime, frame, ClockSource::Host);
    }
    frame.bpm = tempoFromHost(HostBpm());
    advanceBeat(clock, HostBarPhase(), frame);

    if (!glInitTried) {
        setUpGlOnFirstUse(frame);
    }

    if (fftParamIndex >= 0) {
        uint32_t count = 0;
        const std::atomic<float>* spectrum = GetBufferValues(static_cast<uint32_t>(fftParamIndex), &count);
        analyseAudio(spectrum, static_cast<int32_t>(count), frame);
    }

    bool failed = !glReady;
    if (glReady) {
        try {
            OnRender(frame);
        } catch (...) {
            failed = true;
        }
        bindHostOutput(frame);
        disableScissor();
    }
    if (failed) {
        passThrough(frame);
    }
    return ffgl::kSuccess;
}

} // namespace fx
