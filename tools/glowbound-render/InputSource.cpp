// The input picture of every frame: test card, still or video.
#include "InputSource.h"

#include "TestCard.h"

#include "platform/FileNames.h"

#include <filesystem>

namespace render_tool {

// Settles where the input picture comes from, then hands out a picture for each call of at.
// prepare has to run first, because it sets the kind that start and at branch on. start is needed
// for the card too, which is drawn at the size kept there; for a video it opens the reader and
// decodes one frame ahead. at returns a reference to a member, so a later call may change the
// picture behind it.
bool InputSource::prepare(const std::string& path, std::string& problem) {
    if (path.empty()) {
        kind_ = Kind::Card;
        return true;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        problem = "cannot read the input " + path + " (missing or not a file)";
        return false;
    }
    if (platform::lowerAscii(std::filesystem::path(path).extension().string()) == ".png") {
        kind_ = Kind::Still;
        return host::readPng(path, still_, &problem);
    }
    MediaInfo info;
    if (!probeMedia(path, info, problem))
        return false;
    if (info.still) {
        kind_ = Kind::Still;
        return decodePicture(path, still_, problem);
    }
    kind_ = Kind::Video;
    nativeWidth_ = info.width;
    nativeHeight_ = info.height;
    return true;
}

bool InputSource::start(const std::string& path, int32_t width, int32_t height, double fps, double start,
                        std::string& problem) {
    width_ = width;
    height_ = height;
    if (kind_ != Kind::Video)
        return true;
    reader_ = std::make_unique<VideoReader>();
    if (!reader_->open(path, width, height, fps, start, problem) || !reader_->next(current_)) {
        // next gives no reason of its own, so a missing first frame gets this text.
        problem = problem.empty() ? "cannot decode the video " + path : problem;
        return false;
    }
    fresh_ = true;
    return true;
}

const host::Image& InputSource::at(double t, bool advance) {
    switch (kind_) {
    case Kind::Card:
        current_ = testCard(width_, height_, t);
        return current_;
    case Kind::Still:
        return still_;
    case Kind::Video:
        // start has already decoded the first frame, so the first advancing call hands that one
        // out and the second is the first to read.
        if (advance && !fresh_ && !reader_->next(current_))
            failed_ = true;
        fresh_ = fresh_ && !advance;
        return current_;
    }
    return current_;
}

} // namespace render_tool
