// Where rendered frames go, chosen by the output name: one PNG, a numbered PNG sequence in a folder, a GIF
// or an MP4. Every kind is written under a temporary name (or, for a sequence, removed again) until the
// render has succeeded, so a failed or refused render leaves nothing behind.
#pragma once

#include "Ffmpeg.h"
#include "host/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace render_tool {

enum class OutputKind { Png, PngSequence, Gif, Mp4 };

struct OutputPlan {
    OutputKind kind = OutputKind::Png;
    std::string path;    // the file, or the sequence's folder
    std::string pattern; // sequence: file name with one %d (or %0Nd) for the frame number, from 0
};

// The kind from the name: "*.png" one picture (the last frame), "*%04d.png" or "FOLDER/" (or an existing
// folder) a sequence, "*.gif", "*.mp4". False with `problem` for any other name.
bool planOutput(const std::string& name, OutputPlan& plan, std::string& problem);

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Checks that the place can be written and claims it; nothing is visible under the final name yet.
    virtual bool open(std::string& problem) = 0;
    virtual bool write(const host::Image& frame, std::string& problem) = 0;
    // Puts the result under its final name.
    virtual bool commit(std::string& problem) = 0;
    // Removes whatever was written.
    virtual void discard() = 0;
};

// A sink for the plan; video kinds take the encoder settings (their path is filled in by the sink).
std::unique_ptr<FrameSink> makeSink(const OutputPlan& plan, const EncodeSettings& video);

} // namespace render_tool
