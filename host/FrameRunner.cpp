// Processed frames through plugMain.
#include "host/FrameRunner.h"

#include "host/GlStateCheck.h"

namespace host {

// Turns host textures and an output target into the records a plugin expects and sends them
// through PluginHost::call for one instance. frameInto builds a request, using describeInput for
// the texture, and process carries it out between setting and checking the GL state. The records
// are locals, so their addresses hold only for the duration of the call.
ffgl::TextureRecord describeInput(const InputTexture& texture) {
    ffgl::TextureRecord record{};
    record.width = static_cast<uint32_t>(texture.width());
    record.height = static_cast<uint32_t>(texture.height());
    record.hardwareWidth = static_cast<uint32_t>(texture.hardwareWidth());
    record.hardwareHeight = static_cast<uint32_t>(texture.hardwareHeight());
    record.handle = texture.id();
    return record;
}

FrameRequest frameInto(const OutputTarget& output, const InputTexture* input) {
    FrameRequest request;
    if (input != nullptr) {
        request.input = describeInput(*input);
    } else {
        // A count of zero makes process pass a null list, whatever inputPresent says.
        request.inputCount = 0;
    }
    request.hostFbo = output.framebuffer();
    request.viewport[2] = output.width();
    request.viewport[3] = output.height();
    return request;
}

bool FrameRunner::sendBeat(float bpm, float barPhase) const {
    ffgl::BeatInfoRecord beat{bpm, barPhase};
    return PluginHost::low(host_.call(ffgl::SetBeatInfo, &beat, instance_)) == ffgl::kSuccess;
}

bool FrameRunner::sendTime(double seconds) const {
    return PluginHost::low(host_.call(ffgl::SetTime, &seconds, instance_)) == ffgl::kSuccess;
}

bool FrameRunner::sendSpectrum(uint32_t paramIndex, const std::vector<float>& values) const {
    bool ok = true;
    for (size_t i = 0; i < values.size(); ++i) {
        ffgl::SetElementValueRecord element{};
        element.paramIndex = paramIndex;
        element.elementIndex = static_cast<uint32_t>(i);
        element.value.p = reinterpret_cast<void*>(static_cast<uintptr_t>(ffgl::floatBits(values[i])));
        // The call stands before ok in the expression, so a refused element does not stop the
        // later ones from being sent. An empty spectrum sends nothing and returns true.
        ok = PluginHost::low(host_.call(ffgl::SetParameterElementValue, &element, instance_)) ==
                 ffgl::kSuccess &&
             ok;
    }
    return ok;
}

FrameOutcome FrameRunner::process(const FrameRequest& request) const {
    // The host hands over its context in the default state with its own output bound.
    GlStateSnapshot expected = hostDefaultState(request.hostFbo, request.viewport);
    applyState(expected);
    // GL can hold several error flags, hence the loop. Errors left from before would otherwise be
    // reported as the plugin's, since the expected state has none.
    while (glGetError() != GL_NO_ERROR) {
    }

    ffgl::TextureRecord input = request.input;
    // A listed but absent input is a list whose entry is null, which differs from the null list
    // sent for a count of zero.
    ffgl::TextureRecord* inputs[1] = {request.inputPresent ? &input : nullptr};
    ffgl::ProcessOpenGLRecord record{};
    record.numInputTextures = request.inputCount;
    record.inputTextures = request.inputCount > 0 ? inputs : nullptr;
    record.hostFbo = request.hostFbo;

    FrameOutcome outcome;
    outcome.result = PluginHost::low(host_.call(ffgl::ProcessOpenGL, &record, instance_));
    outcome.stateFaults = stateDifferences(expected, captureState());
    return outcome;
}

} // namespace host
