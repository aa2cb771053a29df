// Drives processed frames through a plugin instance as a host does: beat, time and spectrum first, then
// the frame record with the input and the host's framebuffer, then a check of the GL state handed back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ffgl/Abi.h"
#include "host/HostSurfaces.h"
#include "host/PluginHost.h"

namespace host {

// One frame as the host describes it to the plugin.
struct FrameRequest {
    uint32_t inputCount = 1;     // number of inputs the record lists
    bool inputPresent = true;    // false: the first entry of the input list is null
    ffgl::TextureRecord input{}; // the first input as described
    uint32_t hostFbo = 0;        // the framebuffer bound for output
    int32_t viewport[4] = {0, 0, 0, 0};
};

// The description of a host texture, as FFGL passes it.
ffgl::TextureRecord describeInput(const InputTexture& texture);

// A request for the usual case: one input, drawn into the whole output.
FrameRequest frameInto(const OutputTarget& output, const InputTexture* input);

struct FrameOutcome {
    uint32_t result = ffgl::kFail;        // low 32 bits of the plugin's answer
    std::vector<std::string> stateFaults; // GL state the plugin left differently from what a host expects
};

class FrameRunner {
public:
    FrameRunner(const PluginHost& host, void* instance) : host_(host), instance_(instance) {}

    // Code 38: tempo and bar phase (the two-float beat record).
    bool sendBeat(float bpm, float barPhase) const;
    // Code 20: host time in seconds.
    bool sendTime(double seconds) const;
    // Code 37 for every element: the audio spectrum of a buffer parameter.
    bool sendSpectrum(uint32_t paramIndex, const std::vector<float>& values) const;

    // Code 17 with the host's default GL state set before, and the state checked after.
    FrameOutcome process(const FrameRequest& request) const;

private:
    const PluginHost& host_;
    void* instance_;
};

} // namespace host
