// A plugin instance driven frame by frame as a host drives it, offline.
#include "InstanceRun.h"

#include "GlowboundVersion.h"

#include <cmath>
#include <cstdio>

namespace render_tool {
namespace {

// The plugin's clock takes at most this step per frame; longer steps are split into unseen frames.
constexpr double kMaxStep = 0.1;

} // namespace

bool InstanceRun::open(const std::vector<host::ParamWrite>& writes, const host::Image& firstInput,
                       std::string& problem) {
    instance_ = s_.plugin.instantiate(uint32_t(width_), uint32_t(height_));
    if (instance_ == nullptr) {
        problem = s_.job.plugin + " refused to create an instance";
        return false;
    }
    // Rendering offline: the plugin waits for the slices of its preset and for every frame's geometry.
    s_.plugin.setHostInfo(instance_, fx::kOfflineHostName, fx::kVersionText);
    for (const host::ParamWrite& w : writes) {
        if (!host::applyParam(s_.plugin, instance_, w)) {
            problem = "the plugin refused the value of \"" + w.name + "\"";
            return false;
        }
    }
    if (!input_.create(firstInput, s_.job.hardwareWidth, s_.job.hardwareHeight)) {
        problem = "the input texture could not be made (is --hardware-size smaller than the input?)";
        return false;
    }
    if (!output_.create(width_, height_)) {
        problem = "the output framebuffer could not be made";
        return false;
    }
    runner_ = std::make_unique<host::FrameRunner>(s_.plugin, instance_);
    return true;
}

void InstanceRun::frame(double t, const host::Image* picture) {
    if (last_ >= 0.0 && t - last_ > kMaxStep + 1e-9) {
        const int parts = int(std::ceil((t - last_) / kMaxStep - 1e-9));
        const double from = last_;
        for (int k = 1; k < parts; ++k)
            once(from + (t - from) * k / parts, nullptr);
    } else if (last_ < 0.0 && t > 0.0) {
        once(0.0, nullptr);
        frame(t, picture);
        return;
    }
    once(t, picture);
}

void InstanceRun::close() {
    if (instance_ != nullptr)
        s_.plugin.deinstantiate(instance_);
    instance_ = nullptr;
    runner_.reset();
    input_.destroy();
    output_.destroy();
}

void InstanceRun::once(double t, const host::Image* picture) {
    last_ = t;
    runner_->sendTime(t); // the plugin's clock steps by these times, however long a frame takes
    // The transport runs from bar 0 at time 0: the bar phase advances by tempo / 240 each second.
    runner_->sendBeat(float(s_.job.bpm), float(std::fmod(t * s_.job.bpm / 240.0, 1.0)));
    if (s_.fftIndex >= 0 && !s_.audio.samples.empty())
        runner_->sendSpectrum(uint32_t(s_.fftIndex), s_.analyser.at(s_.audio, t, s_.job.audioGain));
    input_.upload(picture != nullptr ? *picture : source_(t));
    static const uint8_t transparent[4] = {0, 0, 0, 0};
    output_.fill(transparent);
    const host::FrameOutcome outcome = runner_->process(host::frameInto(output_, &input_));
    s_.refused += outcome.result == ffgl::kSuccess ? 0 : 1;
    for (const std::string& fault : outcome.stateFaults) {
        std::fprintf(stderr, "glowbound-render: the frame at %.3f s left GL state behind: %s\n", t,
                     fault.c_str());
        ++s_.stateFaults;
    }
}

} // namespace render_tool
