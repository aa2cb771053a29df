// The output sinks.
#include "Output.h"

#include "platform/FileNames.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace render_tool {
namespace fs = std::filesystem;
namespace {

// Turns an output name into a plan, and the plan into a sink that takes the frames. A sink is used
// in the order open, write for each frame, commit; its destructor calls discard, so one dropped
// before commit clears up after itself. A single picture or a video is built under a temporary
// name beside the target and renamed by commit, while a sequence writes its files under their own
// names and keeps a list of them for discard.
std::string lowerExtension(const std::string& name) {
    return platform::lowerAscii(fs::path(name).extension().string());
}

// True for a name holding exactly one %d or %0Nd and no other '%'.
bool onePattern(const std::string& name) {
    const size_t at = name.find('%');
    if (at == std::string::npos || name.find('%', at + 1) != std::string::npos)
        return false;
    size_t i = at + 1;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9')
        ++i;
    // The distance from % to d allows at most two digits: %04d gives 3 and passes, %004d gives 4
    // and is refused.
    return i < name.size() && name[i] == 'd' && i - at <= 3;
}

// A bare name such as out.png has an empty parent; it becomes "." so that the folder check has
// something to look at.
std::string folderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

bool folderExists(const std::string& folder, std::string& problem) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        problem = "the output folder " + folder + " does not exist";
        return false;
    }
    return true;
}

// A name beside the final one that no reader takes for it, unique to this run.
std::string temporaryName(const std::string& path) {
    std::random_device random;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
    const fs::path p(path);
    // Staying in the target's folder keeps the later rename within one file system. shots/a.mp4
    // becomes shots/.a.mp4.part- and eight hex digits, so the name no longer ends in the real
    // extension.
    return (p.parent_path() / ("." + p.filename().string() + ".part-" + suffix)).string();
}

// Creates the file, empty, to show that the folder takes new files.
bool claim(const std::string& path, std::string& problem) {
    std::ofstream probe(path, std::ios::binary | std::ios::trunc);
    if (!probe) {
        problem = "cannot write into the output folder " + folderOf(path);
        return false;
    }
    return true;
}

bool moveInto(const std::string& from, const std::string& to, std::string& problem) {
    std::error_code ec;
    // On POSIX systems the rename replaces an existing file in one step, so the final name shows
    // either the old file or the complete new one.
    fs::rename(from, to, ec);
    if (ec) {
        problem = "cannot write " + to + ": " + ec.message();
        return false;
    }
    return true;
}

class PngFileSink : public FrameSink {
public:
    explicit PngFileSink(std::string path) : path_(std::move(path)), temp_(temporaryName(path_)) {}
    ~PngFileSink() override { discard(); }
    bool open(std::string& problem) override {
        // claimed_ is set only once the temporary file exists, so a failed open leaves discard
        // nothing to remove.
        return folderExists(folderOf(path_), problem) && (claimed_ = claim(temp_, problem));
    }
    bool write(const host::Image& frame, std::string&) override {
        last_ = frame; // one picture: the last frame
        return true;
    }
    bool commit(std::string& problem) override {
        // If either step fails, claimed_ stays true and discard still removes the temporary file.
        if (!host::writePng(temp_, last_, &problem) || !moveInto(temp_, path_, problem))
            return false;
        claimed_ = false;
        return true;
    }
    void discard() override {
        if (claimed_)
            std::remove(temp_.c_str());
        claimed_ = false;
    }

private:
    // path_ must stay declared before temp_: members are initialised in this order, and temp_ is
    // made from path_.
    std::string path_, temp_;
    host::Image last_;
    bool claimed_ = false;
};

class PngSequenceSink : public FrameSink {
public:
    PngSequenceSink(std::string folder, std::string pattern)
        : folder_(std::move(folder)), pattern_(std::move(pattern)) {}
    ~PngSequenceSink() override { discard(); }
    bool open(std::string& problem) override {
        std::error_code ec;
        if (!fs::is_directory(folder_, ec)) {
            // Trailing slashes are cut to find the real parent: the parent of "shots/" would be
            // "shots" itself, which does not exist yet, while that of "shots" is ".". Just the
            // last folder of the path is created, so its parent has to exist.
            std::string bare = folder_;
            while (bare.size() > 1 && bare.back() == '/')
                bare.pop_back();
            if (!folderExists(folderOf(bare), problem))
                return false;
            if (!fs::create_directory(folder_, ec)) {
                problem = "cannot make the output folder " + folder_;
                return false;
            }
            created_ = true;
        }
        const std::string probe = temporaryName((fs::path(folder_) / "probe").string());
        // The probe shows that files can be made here before any frame is rendered. If it fails,
        // discard takes away the folder that was just created.
        if (!claim(probe, problem)) {
            discard();
            return false;
        }
        std::remove(probe.c_str());
        open_ = true;
        return true;
    }
    bool write(const host::Image& frame, std::string& problem) override {
        char name[512];
        // The pattern serves as the format string, so it must hold exactly one %d taking an int;
        // planOutput sees to that. The count of files so far is the frame number, which makes the
        // first one 0.
        std::snprintf(name, sizeof name, pattern_.c_str(), int(written_.size()));
        const std::string path = (fs::path(folder_) / name).string();
        // Listed before it is written, so that a file left half done by a failed write is deleted
        // too.
        written_.push_back(path);
        return host::writePng(path, frame, &problem);
    }
    bool commit(std::string&) override {
        // With the list empty and created_ cleared, the discard in the destructor leaves the
        // finished sequence alone.
        written_.clear();
        created_ = false;
        open_ = false;
        return true;
    }
    void discard() override {
        for (const std::string& f : written_)
            std::remove(f.c_str());
        written_.clear();
        if (created_) {
            std::error_code ec;
            // Removes the folder only when it is empty, which is why the frames are deleted first.
            // If something else has been put there, the folder stays and the error is ignored.
            fs::remove(folder_, ec);
        }
        created_ = false;
    }

private:
    std::string folder_, pattern_;
    std::vector<std::string> written_;
    bool created_ = false;
    bool open_ = false;
};

class VideoSink : public FrameSink {
public:
    VideoSink(std::string path, EncodeSettings settings)
        : path_(std::move(path)), temp_(temporaryName(path_)), settings_(std::move(settings)) {
        // The encoder is pointed at the temporary file, whatever path the caller's settings held.
        settings_.path = temp_;
    }
    ~VideoSink() override { discard(); }
    bool open(std::string& problem) override {
        if (!folderExists(folderOf(path_), problem) || !(claimed_ = claim(temp_, problem)))
            return false;
        return writer_.open(settings_, problem);
    }
    bool write(const host::Image& frame, std::string& problem) override {
        if (writer_.write(frame))
            return true;
        problem = "ffmpeg stopped taking frames";
        return false;
    }
    bool commit(std::string& problem) override {
        // finish waits for ffmpeg to end, so the file is complete before it takes the final name.
        if (!writer_.finish(problem) || !moveInto(temp_, path_, problem))
            return false;
        claimed_ = false;
        return true;
    }
    void discard() override {
        // The encoder is stopped before its file is deleted, so that it is not still writing to
        // it.
        writer_.abort();
        if (claimed_)
            std::remove(temp_.c_str());
        claimed_ = false;
    }

private:
    std::string path_, temp_;
    EncodeSettings settings_;
    VideoWriter writer_;
    bool claimed_ = false;
};

} // namespace

bool planOutput(const std::string& name, OutputPlan& plan, std::string& problem) {
    std::error_code ec;
    const std::string ext = lowerExtension(name);
    if (name.empty()) {
        problem = "the output name is empty";
        return false;
    }
    // A trailing slash means a folder whether or not it exists; without the slash, a name counts
    // as one only if it has no extension and the folder is already there.
    if (name.back() == '/' || (ext.empty() && fs::is_directory(name, ec))) {
        plan = {OutputKind::PngSequence, name, "frame-%05d.png"};
        return true;
    }
    if (ext == ".png" && name.find('%') != std::string::npos) {
        const fs::path p(name);
        // Only the file name is later used as a format, so a % in the folder part is refused
        // instead of being taken literally.
        if (!onePattern(p.filename().string()) || p.parent_path().string().find('%') != std::string::npos) {
            problem = "a PNG sequence name takes one %d or %0Nd in the file name, as in shots/frame-%04d.png";
            return false;
        }
        plan = {OutputKind::PngSequence, folderOf(name), p.filename().string()};
        return true;
    }
    if (ext == ".png" || ext == ".gif" || ext == ".mp4") {
        plan = {ext == ".png"   ? OutputKind::Png
                : ext == ".gif" ? OutputKind::Gif
                                : OutputKind::Mp4,
                name, ""};
        return true;
    }
    problem = "cannot tell what to write from the name " + name +
              ": use FILE.png, FILE-%04d.png or FOLDER/ (PNG sequence), FILE.gif or FILE.mp4";
    return false;
}

std::unique_ptr<FrameSink> makeSink(const OutputPlan& plan, const EncodeSettings& video) {
    switch (plan.kind) {
    case OutputKind::Png:
        return std::make_unique<PngFileSink>(plan.path);
    case OutputKind::PngSequence:
        return std::make_unique<PngSequenceSink>(plan.path, plan.pattern);
    case OutputKind::Gif:
    case OutputKind::Mp4: {
        // A copy, because the kind follows the plan and not the caller's settings.
        EncodeSettings s = video;
        s.kind = plan.kind == OutputKind::Gif ? EncodeSettings::Kind::Gif : EncodeSettings::Kind::Mp4;
        return std::make_unique<VideoSink>(plan.path, s);
    }
    }
    return nullptr;
}

} // namespace render_tool
