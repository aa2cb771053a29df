// One instance of the plugin rendering frames at chosen times, fed what a host sends with every frame: the
// host time, tempo and bar phase, the sound's spectrum, and the input picture.
#pragma once

#include "Session.h"

#include "host/FrameRunner.h"
#include "host/HostSurfaces.h"

#include <functional>
#include <memory>

namespace render_tool {

class InstanceRun {
public:
    InstanceRun(Session& s, int32_t width, int32_t height) : s_(s), width_(width), height_(height) {}
    ~InstanceRun() { close(); }
    InstanceRun(const InstanceRun&) = delete;
    InstanceRun& operator=(const InstanceRun&) = delete;

    // Creates the instance as an offline host, writes `writes` into it and makes the input texture (sized for
    // `firstInput`) and the output framebuffer. False with `problem` when any step is refused.
    bool open(const std::vector<host::ParamWrite>& writes, const host::Image& firstInput,
              std::string& problem);

    // Renders the frame at time t, first the unseen frames that keep every clock step within the plugin's.
    // `picture` is the input of this frame; null takes it from the picture source.
    void frame(double t, const host::Image* picture);

    host::Image readBack() const { return output_.readBack(); }
    // The input of the unseen frames (and of frames given no picture), by their time.
    void setPictureSource(std::function<const host::Image&(double)> source) { source_ = std::move(source); }

    void close();

private:
    void once(double t, const host::Image* picture);

    Session& s_;
    int32_t width_, height_;
    void* instance_ = nullptr;
    host::InputTexture input_;
    host::OutputTarget output_;
    std::unique_ptr<host::FrameRunner> runner_;
    std::function<const host::Image&(double)> source_;
    double last_ = -1.0;
};

} // namespace render_tool
