// Pictures and video through ffmpeg and ffprobe, run as child processes fed or read through pipes: input
// frames decoded in step with the output, output frames encoded as H.264 MP4 (with the sound muxed in) or
// GIF.
#pragma once

#include "host/Image.h"
#include "platform/Process.h"

#include <string>

namespace render_tool {

struct MediaInfo {
    int32_t width = 0;
    int32_t height = 0;
    bool still = false; // a single picture (JPEG, PNG...) rather than a video
};

// What ffprobe says of a file's first video stream. False with `problem` when it has none or cannot be read.
bool probeMedia(const std::string& path, MediaInfo& info, std::string& problem);

// Frames of a file as RGBA at a fixed size, one per output frame: resampled to `fps`, starting at
// `startSeconds`; a video that ends starts again from its beginning.
class VideoReader {
public:
    bool open(const std::string& path, int32_t width, int32_t height, double fps, double startSeconds,
              std::string& problem);
    bool next(host::Image& frame); // false when ffmpeg gave no further frame
    void close() { child_.kill(); }

private:
    platform::ChildProcess child_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

// A still picture of any kind ffmpeg reads, at its own size.
bool decodePicture(const std::string& path, host::Image& image, std::string& problem);

struct EncodeSettings {
    enum class Kind { Mp4, Gif } kind = Kind::Mp4;
    std::string path; // written as it stands (the container comes from `kind`, not from the name)
    int32_t width = 0;
    int32_t height = 0;
    double fps = 30.0;
    int frames = 0;
    std::string audioPath; // MP4 only: muxed in from audioStart on, cut to the video's length
    double audioStart = 0.0;
};

class VideoWriter {
public:
    bool open(const EncodeSettings& settings, std::string& problem);
    bool write(const host::Image& frame); // premultiplied frames, shown over black
    bool finish(std::string& problem);    // waits for ffmpeg; false when it failed
    void abort() { child_.kill(); }

private:
    platform::ChildProcess child_;
};

// Numbers as ffmpeg's options take them.
std::string ffmpegNumber(double value);

} // namespace render_tool
