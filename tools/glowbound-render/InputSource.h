// The picture the host hands the plugin each frame: the moving test card, a still picture, or the frames of a
// video decoded by ffmpeg in step with the output.
#pragma once

#include "Ffmpeg.h"
#include "host/Image.h"

#include <memory>
#include <string>

namespace render_tool {

class InputSource {
public:
    enum class Kind { Card, Still, Video };

    // Reads or opens `path` (empty: the test card); the output size defaults to the input's own.
    bool prepare(const std::string& path, std::string& problem);

    int32_t naturalWidth() const { return kind_ == Kind::Still ? still_.width : nativeWidth_; }
    int32_t naturalHeight() const { return kind_ == Kind::Still ? still_.height : nativeHeight_; }

    // Starts a clip of frames at `fps` from `start`, pictures of width x height where the input is scaled.
    bool start(const std::string& path, int32_t width, int32_t height, double fps, double start,
               std::string& problem);

    // The picture at time t; `advance` moves a video on to its next frame (one per output frame).
    const host::Image& at(double t, bool advance);
    bool failed() const { return failed_; }
    void stop() { reader_.reset(); }

private:
    Kind kind_ = Kind::Card;
    host::Image still_, current_;
    std::unique_ptr<VideoReader> reader_;
    int32_t width_ = 0, height_ = 0, nativeWidth_ = 0, nativeHeight_ = 0;
    bool fresh_ = false;
    bool failed_ = false;
};

} // namespace render_tool
