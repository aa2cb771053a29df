// Base class of one plugin instance: the operations a host drives, with a sensible answer for each.
#pragma once

#include "ffgl/PluginManager.h"

#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

namespace ffgl {

class CFFGLPlugin : public CFFGLPluginManager {
public:
    ~CFFGLPlugin() override = default;

    // ---- operations a plugin overrides (host thread; GL ones with the host's context current) ----
    virtual uint32_t InitGL(const ViewportRecord* viewport);
    virtual uint32_t DeInitGL();
    virtual const char* GetParameterDisplay(uint32_t index);
    virtual uint32_t SetFloatParameter(uint32_t index, float value);
    virtual uint32_t SetTextParameter(uint32_t index, const char* text);
    virtual float GetFloatParameter(uint32_t index);
    virtual const char* GetTextParameter(uint32_t index);
    virtual uint32_t ProcessOpenGL(ProcessOpenGLRecord* frame);
    virtual uint32_t SetTime(double seconds);
    virtual uint32_t SetBeatInfo(float bpm, float barPhase);
    virtual uint32_t SetHostInfo(const char* name, const char* version);
    virtual uint32_t SetSampleRate(uint32_t rate);
    virtual uint32_t GetInputStatus(uint32_t input);
    // The instance's short display name; none by default (the library's own answers code 33).
    virtual const char* GetShortName();
    virtual uint32_t Connect();
    virtual uint32_t Disconnect();
    virtual uint32_t Resize(const ViewportRecord* viewport);

    // ---- host state kept for the plugin; any thread may write, the render thread reads ----
    // Element values of a buffer parameter (the audio spectrum); false for anything but a buffer element.
    bool SetParamElementValue(uint32_t index, uint32_t element, float value);
    // The element values of a buffer parameter (all 0 until written), stable for the instance's life;
    // null with size 0 for anything but a buffer parameter.
    const std::atomic<float>* GetBufferValues(uint32_t index, uint32_t* size);
    float HostBpm() const { return hostBpm_.load(std::memory_order_relaxed); }
    float HostBarPhase() const { return hostBarPhase_.load(std::memory_order_relaxed); }
    // The last time the host sent (code 20), in seconds; NaN until it sends one.
    double HostTime() const { return hostTime_.load(std::memory_order_relaxed); }

protected:
    CFFGLPlugin() = default;

private:
    struct Buffer {
        uint32_t index = 0;
        uint32_t size = 0;
        std::unique_ptr<std::atomic<float>[]> values;
    };
    Buffer* ensureBufferUnlocked(uint32_t index);

    std::atomic<float> hostBpm_{120.0f};
    std::atomic<float> hostBarPhase_{0.0f};
    std::atomic<double> hostTime_{std::numeric_limits<double>::quiet_NaN()};
    std::atomic<uint32_t> sampleRate_{0};
    std::mutex hostInfoLock_;
    std::string hostName_, hostVersion_;
    std::mutex buffersLock_; // guards the list; element values are atomics that never move
    std::vector<Buffer> buffers_;
};

} // namespace ffgl
