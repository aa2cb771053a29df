// The ffmpeg and ffprobe command lines.
#include "Ffmpeg.h"

#include <cstdio>
#include <sstream>

namespace render_tool {

// Runs ffprobe and ffmpeg as child processes and moves raw RGBA frames through their pipes.
// probeMedia finds a file's size, which decodePicture needs to read its single frame; VideoReader
// instead has ffmpeg scale to the size its caller wants. VideoWriter works the other way: open()
// starts the encoder, write() feeds it frames and finish() ends it. A raw stream carries neither
// size nor frame limits, so both ends must agree on width times height times 4 bytes a frame.
std::string ffmpegNumber(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", value);
    return buf;
}

bool probeMedia(const std::string& path, MediaInfo& info, std::string& problem) {
    std::string out;
    // The "--" ends the options, so a path that starts with a dash is still taken as a file.
    const int status = platform::runProgram({"ffprobe", "-v", "error", "-select_streams", "v:0",
                                             "-show_entries", "stream=width,height:format=format_name", "-of",
                                             "default=noprint_wrappers=1", "--", path},
                                            &out);
    if (status < 0) {
        problem = "ffprobe is not installed (install ffmpeg)";
        return false;
    }
    std::istringstream lines(out);
    std::string line, format;
    // Lines are matched by key, so their order does not matter. A size that is not a number
    // becomes 0 through atoi and is refused below.
    while (std::getline(lines, line)) {
        if (line.rfind("width=", 0) == 0)
            info.width = std::atoi(line.c_str() + 6);
        else if (line.rfind("height=", 0) == 0)
            info.height = std::atoi(line.c_str() + 7);
        else if (line.rfind("format_name=", 0) == 0)
            format = line.substr(12);
    }
    if (status != 0 || info.width < 1 || info.height < 1) {
        problem = "cannot read " + path + " as a picture or video";
        return false;
    }
    // ffmpeg names single pictures' formats "image2" or "<codec>_pipe".
    info.still =
        format == "image2" || (format.size() > 5 && format.compare(format.size() - 5, 5, "_pipe") == 0);
    return true;
}

bool VideoReader::open(const std::string& path, int32_t width, int32_t height, double fps,
                       double startSeconds, std::string& problem) {
    width_ = width;
    height_ = height;
    // The fps filter repeats or drops frames to reach the wanted rate, so each call of next()
    // advances by exactly 1 / fps seconds, whatever the file's own rate.
    const std::string filter = "fps=" + ffmpegNumber(fps) + ",scale=" + std::to_string(width) + ":" +
                               std::to_string(height) + ":flags=bicubic";
    // Options before -i apply to the input: -stream_loop -1 repeats it without end, so a short
    // clip can fill a long render, and -ss sets where it starts.
    return child_.start({"ffmpeg", "-nostdin", "-v", "error", "-stream_loop", "-1", "-ss",
                         ffmpegNumber(startSeconds), "-i", path, "-an", "-vf", filter, "-f", "rawvideo",
                         "-pix_fmt", "rgba", "pipe:1"},
                        platform::ChildProcess::Pipes::Output, false, &problem);
}

bool VideoReader::next(host::Image& frame) {
    frame.width = width_;
    frame.height = height_;
    // Passing the same image each time keeps its memory, since the size stays the same. After a
    // false return its pixels are not a whole frame.
    frame.rgba.resize(size_t(width_) * size_t(height_) * 4);
    return child_.readExactly(frame.rgba.data(), frame.rgba.size());
}

bool decodePicture(const std::string& path, host::Image& image, std::string& problem) {
    MediaInfo info;
    if (!probeMedia(path, info, problem))
        return false;
    platform::ChildProcess child;
    if (!child.start({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo",
                      "-pix_fmt", "rgba", "pipe:1"},
                     platform::ChildProcess::Pipes::Output, true, &problem))
        return false;
    image.width = info.width;
    image.height = info.height;
    image.rgba.resize(size_t(info.width) * size_t(info.height) * 4);
    const bool read = child.readExactly(image.rgba.data(), image.rgba.size());
    // Takes whatever is left in the pipe, so that ffmpeg cannot block on a full pipe while
    // finish() waits for it to exit.
    child.readAll();
    if (child.finish() != 0 || !read) {
        problem = "cannot decode " + path;
        return false;
    }
    // Straight alpha from ffmpeg, premultiplied as the host's images are.
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
        // 100. Alpha itself stays as it is.
        const unsigned a = image.rgba[i + 3];
        for (size_t c = 0; c < 3; ++c)
            image.rgba[i + c] = uint8_t((image.rgba[i + c] * a + 127) / 255);
    }
    return true;
}

bool VideoWriter::open(const EncodeSettings& s, std::string& problem) {
    // The size and rate stand before -i because they describe the raw input, which has no header
    // to tell them.
    std::vector<std::string> args = {"ffmpeg",
                                     "-nostdin",
                                     "-v",
                                     "error",
                                     "-y",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "rgba",
                                     "-s",
                                     std::to_string(s.width) + "x" + std::to_string(s.height),
                                     "-framerate",
                                     ffmpegNumber(s.fps),
                                     "-i",
                                     "pipe:0"};
    // A GIF holds no sound, so an audio path is ignored for it.
    const bool sound = s.kind == EncodeSettings::Kind::Mp4 && !s.audioPath.empty();
    // With two inputs, -map takes the picture from the first and the sound from the second. The
    // length follows from the frames: 90 at 30 fps give 3 seconds.
    if (sound) {
        // The sound from the render's start time on, no longer than the video.
        args.insert(args.end(),
                    {"-ss", ffmpegNumber(s.audioStart), "-t", ffmpegNumber(s.frames / s.fps), "-i",
                     s.audioPath, "-map", "0:v", "-map", "1:a", "-c:a", "aac", "-b:a", "192k"});
    }
    // yuv420p is what most players take, but libx264 then needs an even width and height.
    // +faststart moves the index to the front once the encoding ends, so the file is not ready
    // before finish().
    if (s.kind == EncodeSettings::Kind::Mp4) {
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt",
                                 "yuv420p", "-movflags", "+faststart", "-f", "mp4", s.path});
    } else {
        // One palette for the whole clip, made from its own frames.
        args.insert(args.end(), {"-vf", "split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse",
                                 "-loop", "0", "-f", "gif", s.path});
    }
    return child_.start(args, platform::ChildProcess::Pipes::Input, false, &problem);
}

// The frame must have the size given to open(); a different byte count would shift every later
// frame in the stream.
bool VideoWriter::write(const host::Image& frame) {
    return child_.write(frame.rgba.data(), frame.rgba.size());
}

// An encoder that fails late shows it only in its exit status, so the output counts as written
// only once this returns true.
bool VideoWriter::finish(std::string& problem) {
    const int status = child_.finish();
    if (status != 0) {
        problem = "ffmpeg could not encode the output (exit status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

} // namespace render_tool
