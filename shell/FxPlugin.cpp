// FxPlugin construction, parameter declaration and the host's value operations.
#include "shell/FxPlugin.h"

namespace fx {

FxPlugin::FxPlugin(const PluginDescriptor& d) : descriptor(d), params(d) {
    SetMinInputs(d.isSource ? 0 : 1);
    SetMaxInputs(d.isSource ? 0 : 1);
    for (HostParam& hp : hostParams(d)) {
        const uint32_t index = DeclareParam(std::move(hp.declaration));
        if (hp.row < 0)
            fftParamIndex = static_cast<int32_t>(index);
    }
}

FxPlugin::~FxPlugin() = default;

const char* FxPlugin::GetParameterDisplay(uint32_t index) {
    return params.display(index);
}

uint32_t FxPlugin::SetFloatParameter(uint32_t index, float value) {
    return params.setFloat(index, value) ? ffgl::kSuccess : ffgl::kFail;
}

uint32_t FxPlugin::SetTextParameter(uint32_t index, const char* text) {
    return params.setText(index, text) ? ffgl::kSuccess : ffgl::kFail;
}

float FxPlugin::GetFloatParameter(uint32_t index) {
    return params.getFloat(index);
}

const char* FxPlugin::GetTextParameter(uint32_t index) {
    return params.getText(index);
}

uint32_t FxPlugin::SetTime(double seconds) {
    // A time the clock cannot take is refused: the clock goes on from the last time the host sent.
    if (!acceptableHostTime(seconds)) {
        return ffgl::kFail;
    }
    return CFFGLPlugin::SetTime(seconds);
}

} // namespace fx
