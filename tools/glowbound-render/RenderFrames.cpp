// Renders a show through a plugin as a host would: parameters by name, the host time of every frame, tempo
// and bar phase, the spectrum of a sound file, and an input picture, clip or test card.
#include "RenderFrames.h"

#include "AudioFft.h"
#include "ContactSheet.h"
#include "Ffmpeg.h"
#include "Output.h"
#include "Progress.h"
#include "RenderOptions.h"
#include "TestCard.h"

#include "host/FrameRunner.h"
#include "host/GlContext.h"
#include "host/HostSurfaces.h"
#include "host/ParamByName.h"
#include "host/PluginHost.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "shell/Glowbound.h"
#include "slices/PresetDiscovery.h"
#include "slices/PresetReader.h"

#include "GlowboundVersion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

namespace render_tool {
namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// The plugin's clock takes at most this step per frame; longer steps are split into unseen frames.
constexpr double kMaxStep = 0.1;

std::string lower(std::string s) {
    for (char& c : s)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return s;
}

int complain(int code, const std::string& what) {
    std::fprintf(stderr, "glowbound-render: %s\n", what.c_str());
    if (code == kExitUsage)
        std::fprintf(stderr, "glowbound-render: --help shows the usage\n");
    return code;
}

// The picture the host hands the plugin each frame.
class InputSource {
public:
    enum class Kind { Card, Still, Video };

    // Reads or opens the input; the output size defaults to the input's own.
    bool prepare(const RenderJob& job, std::string& problem) {
        if (job.input.empty()) {
            kind_ = Kind::Card;
            return true;
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(job.input, ec)) {
            problem = "cannot read the input " + job.input + " (missing or not a file)";
            return false;
        }
        if (lower(std::filesystem::path(job.input).extension().string()) == ".png") {
            kind_ = Kind::Still;
            return host::readPng(job.input, still_, &problem);
        }
        MediaInfo info;
        if (!probeMedia(job.input, info, problem))
            return false;
        if (info.still) {
            kind_ = Kind::Still;
            return decodePicture(job.input, still_, problem);
        }
        kind_ = Kind::Video;
        nativeWidth_ = info.width;
        nativeHeight_ = info.height;
        return true;
    }

    int32_t naturalWidth() const { return kind_ == Kind::Still ? still_.width : nativeWidth_; }
    int32_t naturalHeight() const { return kind_ == Kind::Still ? still_.height : nativeHeight_; }

    // Starts a clip of frames at `fps` from `start`, pictures of width x height where the input is scaled.
    bool start(const std::string& path, int32_t width, int32_t height, double fps, double start,
               std::string& problem) {
        width_ = width;
        height_ = height;
        if (kind_ != Kind::Video)
            return true;
        reader_ = std::make_unique<VideoReader>();
        if (!reader_->open(path, width, height, fps, start, problem) || !reader_->next(current_)) {
            problem = problem.empty() ? "cannot decode the video " + path : problem;
            return false;
        }
        fresh_ = true;
        return true;
    }

    // The picture at time t; `advance` moves a video on to its next frame (one per output frame).
    const host::Image& at(double t, bool advance) {
        switch (kind_) {
        case Kind::Card:
            current_ = testCard(width_, height_, t);
            return current_;
        case Kind::Still:
            return still_;
        case Kind::Video:
            if (advance && !fresh_ && !reader_->next(current_))
                failed_ = true;
            fresh_ = fresh_ && !advance;
            return current_;
        }
        return current_;
    }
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

// Everything one run shares between its instances.
struct Session {
    const RenderJob& job;
    host::GlContext gl;
    host::PluginHost plugin;
    std::vector<host::ParamInfo> params;
    std::vector<host::ParamWrite> writes;
    int64_t fftIndex = -1;
    AudioTrack audio;
    SpectrumAnalyser analyser;
    InputSource input;
    int stateFaults = 0;
    int refused = 0;
    std::string madeHome; // a home folder made for --discover, removed at the end

    explicit Session(const RenderJob& j) : job(j) {}
    ~Session() {
        std::error_code ec;
        if (!madeHome.empty())
            std::filesystem::remove_all(madeHome, ec); // the link only, not the folder it points to
    }
};

bool fileReadable(const std::string& path) {
    std::error_code ec;
    std::string text;
    return std::filesystem::is_regular_file(path, ec) &&
           platform::readWholeFile(path, text, fx::kMaxPresetBytes);
}

// A Documents folder to discover from: the plugin looks in $HOME/Documents, so HOME points at a folder whose
// Documents is the one given (a folder of our own holding a link to it, in `madeHome`, when its name is not
// Documents).
bool useDocumentsFolder(const std::string& documents, std::string& madeHome, std::string& problem) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(documents, ec)) {
        problem = "the Documents folder " + documents + " does not exist";
        return false;
    }
    fx::DiscoveryCache cache;
    const fx::PresetChoice choice = fx::choosePresetFile("", cache, documents);
    if (choice.path.empty() || choice.stamp == 0) {
        problem = "no Advanced Output preset to discover under " + documents +
                  " (it looks for Resolume Arena or Avenue's AdvancedOutput.xml and its presets)";
        return false;
    }
    std::fprintf(stderr, "glowbound-render: discovered %s\n", choice.path.c_str());
    fs::path home;
    const fs::path docs = fs::absolute(documents).lexically_normal();
    const fs::path bare = docs.has_filename() ? docs : docs.parent_path();
    if (bare.filename() == "Documents") {
        home = bare.parent_path();
    } else {
        home = fs::temp_directory_path() / ("glowbound-home-" + std::to_string(std::random_device()()));
        fs::create_directories(home, ec);
        madeHome = home.string();
        fs::create_directory_symlink(bare, home / "Documents", ec);
        if (ec) {
            problem = "cannot point a Documents folder at " + documents + ": " + ec.message();
            return false;
        }
    }
    ::setenv("HOME", home.string().c_str(), 1);
    return true;
}

// Everything is checked before anything is written: arguments, files, parameter names and values.
int prepare(Session& s, std::string& problem) {
    const RenderJob& job = s.job;
    std::vector<host::NamedValue> pairs;
    if (!job.preset.empty()) {
        std::string text;
        fx::SliceSet set;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(job.preset, ec) ||
            !platform::readWholeFile(job.preset, text, fx::kMaxPresetBytes)) {
            problem =
                "cannot read the preset " + job.preset + " (missing, not a file, or larger than 48 MiB)";
            return kExitUsage;
        }
        if (!fx::readPreset(text, set)) {
            problem = job.preset + " is no Advanced Output preset (it has no ScreenSetup element)";
            return kExitUsage;
        }
        if (set.slices.empty())
            std::fprintf(stderr, "glowbound-render: %s holds no slices\n", job.preset.c_str());
        pairs.push_back({"Preset File", std::filesystem::absolute(job.preset).string(), "--preset"});
    }
    if (!job.discover.empty() && !useDocumentsFolder(job.discover, s.madeHome, problem))
        return kExitUsage;
    pairs.insert(pairs.end(), job.settings.begin(), job.settings.end());

    if (!s.plugin.load(s.job.plugin, &problem))
        return kExitUsage;
    if (!s.plugin.initialise()) {
        problem = job.plugin + " refused to initialise";
        return kExitFailed;
    }
    s.params = s.plugin.params();
    if (!s.plugin.identity().acceptsTime)
        std::fprintf(stderr, "glowbound-render: the plugin takes no host time; its animation runs on its own "
                             "clock, so frames may differ from run to run\n");
    for (const host::NamedValue& nv : pairs) {
        host::ParamWrite w;
        std::string why;
        if (!host::resolveParam(s.params, nv, w, why)) {
            problem = (nv.origin == "--set" ? "" : nv.origin + ": ") + why;
            return kExitUsage;
        }
        if (w.type == ffgl::TypeFile && !w.text.empty() && !fileReadable(w.text)) {
            problem = "cannot read " + w.text + " for \"" + w.name + "\"";
            return kExitUsage;
        }
        s.writes.push_back(w);
    }
    // "Audio FFT" is found by its usage, as a host finds the buffer it feeds.
    for (const host::ParamInfo& p : s.params) {
        if (p.type == ffgl::TypeBuffer && p.usage == ffgl::UsageFft)
            s.fftIndex = p.index;
    }
    if (!job.audio.empty()) {
        if (!readAudio(job.audio, s.audio, problem))
            return kExitUsage;
        if (s.fftIndex < 0)
            std::fprintf(stderr,
                         "glowbound-render: the plugin takes no audio spectrum; --audio only adds sound\n");
    }
    if (!s.input.prepare(job, problem))
        return kExitUsage;
    return 0;
}

// One instance of the plugin rendering frames at chosen times.
class InstanceRun {
public:
    InstanceRun(Session& s, int32_t width, int32_t height) : s_(s), width_(width), height_(height) {}
    ~InstanceRun() { close(); }

    bool open(const std::vector<host::ParamWrite>& writes, const host::Image& firstInput,
              std::string& problem) {
        instance_ = s_.plugin.instantiate(uint32_t(width_), uint32_t(height_));
        if (instance_ == nullptr) {
            problem = s_.job.plugin + " refused to create an instance";
            return false;
        }
        // Rendering offline: the plugin waits for the slices of its preset and for every frame's geometry.
        s_.plugin.setHostInfo(instance_, kOfflineHostName, fx::kVersionText);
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

    // Renders the frame at time t, first the unseen frames that keep every clock step within the plugin's.
    void frame(double t, const host::Image* picture) {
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

    host::Image readBack() const { return output_.readBack(); }
    void setPictureSource(std::function<const host::Image&(double)> source) { source_ = std::move(source); }

    void close() {
        if (instance_ != nullptr)
            s_.plugin.deinstantiate(instance_);
        instance_ = nullptr;
        runner_.reset();
        input_.destroy();
        output_.destroy();
    }

private:
    void once(double t, const host::Image* picture) {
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

    Session& s_;
    int32_t width_, height_;
    void* instance_ = nullptr;
    host::InputTexture input_;
    host::OutputTarget output_;
    std::unique_ptr<host::FrameRunner> runner_;
    std::function<const host::Image&(double)> source_;
    double last_ = -1.0;
};

int renderClip(Session& s, int32_t width, int32_t height) {
    const RenderJob& job = s.job;
    std::string problem;
    OutputPlan plan;
    if (!planOutput(job.out, plan, problem))
        return complain(kExitUsage, problem);
    if (plan.kind == OutputKind::Mp4 && (width % 2 != 0 || height % 2 != 0))
        return complain(kExitUsage, "an MP4 (H.264, 4:2:0) needs an even width and height, not " +
                                        std::to_string(width) + "x" + std::to_string(height));
    if (!s.input.start(job.input, width, height, job.fps, job.time, problem))
        return complain(kExitUsage, problem);

    EncodeSettings video;
    video.width = width;
    video.height = height;
    video.fps = job.fps;
    video.frames = job.frames;
    video.audioPath = job.audio;
    video.audioStart = job.time;
    std::unique_ptr<FrameSink> sink = makeSink(plan, video);
    if (!sink->open(problem))
        return complain(kExitUsage, problem);

    InstanceRun run(s, width, height);
    if (!run.open(s.writes, s.input.at(job.time, false), problem))
        return complain(kExitFailed, problem);
    run.setPictureSource([&s](double t) -> const host::Image& { return s.input.at(t, false); });

    Progress progress("frames", job.frames, !job.quiet);
    const double started = wallSeconds();
    for (int k = 0; k < job.frames; ++k) {
        const double t = job.time + k / job.fps;
        const host::Image picture = s.input.at(t, true); // a copy: unseen frames may redraw the test card
        if (s.input.failed()) {
            sink->discard();
            return complain(kExitFailed, "the input video gave no frame for " + std::to_string(t) + " s");
        }
        run.frame(t, &picture);
        if (!sink->write(run.readBack(), problem)) {
            sink->discard();
            return complain(kExitFailed, problem);
        }
        progress.step(k + 1);
    }
    progress.finish();
    run.close();
    s.input.stop();
    if (!sink->commit(problem)) {
        sink->discard();
        return complain(kExitFailed, problem);
    }
    const double took = wallSeconds() - started;
    std::printf("wrote %s: %d frame%s of %dx%d from %.3f s at %g fps, in %.1f s (%.1f frames/s) on %s\n",
                job.out.c_str(), job.frames, job.frames == 1 ? "" : "s", width, height, job.time, job.fps,
                took, took > 0 ? job.frames / took : 0.0, s.gl.renderer().c_str());
    return 0;
}

int renderSheet(Session& s) {
    const RenderJob& job = s.job;
    std::string problem;
    const host::ParamInfo* style = nullptr;
    for (const host::ParamInfo& p : s.params) {
        if (p.type == ffgl::TypeOption && lower(p.name) == "style")
            style = &p;
    }
    if (style == nullptr || style->elements.empty())
        return complain(kExitUsage, "the plugin has no \"Style\" option to make a contact sheet of");
    const double t = job.timeGiven ? job.time : 2.0;
    if (!s.input.start(job.input, job.tileWidth, job.tileHeight, job.fps, t, problem))
        return complain(kExitUsage, problem);

    LabelFont font;
    if (!font.open(std::max(10, job.tileHeight / 9), problem))
        return complain(kExitUsage, problem);
    ContactSheet sheet(job.tileWidth, job.tileHeight, job.columns, int(style->elements.size()), font);
    OutputPlan plan{OutputKind::Png, job.contactSheet, ""};
    std::unique_ptr<FrameSink> sink = makeSink(plan, EncodeSettings());
    if (!sink->open(problem))
        return complain(kExitUsage, problem);

    // The still of a video is its frame at the sheet's moment; the test card moves with each tile's clock.
    const host::Image first = s.input.at(t, false);
    Progress progress("styles", int(style->elements.size()), !job.quiet);
    const double started = wallSeconds();
    for (size_t e = 0; e < style->elements.size(); ++e) {
        std::vector<host::ParamWrite> writes = s.writes;
        host::ParamWrite pick;
        pick.name = style->name;
        pick.index = style->index;
        pick.type = style->type;
        pick.floats = {style->elements[e].value};
        writes.push_back(pick);
        InstanceRun run(s, job.tileWidth, job.tileHeight);
        if (!run.open(writes, first, problem)) {
            sink->discard();
            return complain(kExitFailed, problem);
        }
        run.setPictureSource([&s](double at) -> const host::Image& { return s.input.at(at, false); });
        run.frame(t, nullptr);
        sheet.place(int(e), run.readBack(), style->elements[e].name);
        progress.step(int(e) + 1);
    }
    progress.finish();
    s.input.stop();
    if (!sink->write(sheet.image(), problem) || !sink->commit(problem)) {
        sink->discard();
        return complain(kExitFailed, problem);
    }
    std::printf("wrote %s: %zu styles at %.3f s, tiles of %dx%d, in %.1f s on %s\n", job.contactSheet.c_str(),
                style->elements.size(), t, job.tileWidth, job.tileHeight, wallSeconds() - started,
                s.gl.renderer().c_str());
    return 0;
}

} // namespace

const char* usage() {
    return "       glowbound-render (--out NAME | --contact-sheet FILE.png) [options] [PLUGIN]\n"
           "  Renders a show through the plugin on a headless OpenGL context, as a host would.\n"
           "  Output, by name: FILE.png (the last frame), FILE-%04d.png or FOLDER/ (PNG sequence),\n"
           "  FILE.gif, FILE.mp4 (H.264; with --audio the sound is muxed in).\n"
           "  --contact-sheet FILE.png   one labelled tile per \"Style\" choice (--tile WxH, --columns N)\n"
           "  --preset FILE              an Advanced Output preset, as if typed into \"Preset File\"\n"
           "  --discover DOCUMENTS       discover the preset from this Documents folder, as the plugin does\n"
           "  --set NAME=VALUE           a parameter by its display name; options by choice name, switches\n"
           "                             on/off, colours #RRGGBB (e.g. --set \"Style=Cyber HUD\")\n"
           "  --params FILE              NAME=VALUE pairs, one a line ('#' starts a comment)\n"
           "  --input FILE               PNG, JPEG or a video (decoded by ffmpeg); default: a moving test "
           "card\n"
           "  --size WxH                 output size (default: the input's, or 640x360)\n"
           "  --time S                   time of the first frame (default 0; the contact sheet's default 2)\n"
           "  --frames N --fps F         N frames, F per second (default 1 frame, 30 fps); frame k is sent\n"
           "                             to the plugin as host time --time + k / F\n"
           "  --bpm B                    host tempo (default 120); the bar phase runs from 0 at time 0\n"
           "  --audio FILE.wav           sound whose spectrum feeds \"Audio FFT\" frame by frame\n"
           "  --audio-gain G             multiplies the spectrum (default 1: a full-scale sine reads 1)\n"
           "  --hardware-size WxH        input texture larger than its picture, as some hosts make them\n"
           "  --quiet                    no progress bar\n"
           "  Exit status: 0 written, 1 the render failed, 2 bad arguments or files (nothing written).\n";
}

int run(int argc, char** argv, const std::string& defaultPlugin) {
    RenderJob job;
    std::string problem;
    if (!parseRenderArgs(argc, argv, job, problem))
        return complain(kExitUsage, problem);
    if (job.plugin.empty())
        job.plugin = defaultPlugin;
    platform::ignoreBrokenPipes();

    Session s(job);
    if (!s.gl.create(&problem))
        return complain(kExitFailed, "no headless OpenGL context: " + problem);
    if (const int code = prepare(s, problem))
        return complain(code, problem);

    int32_t width = job.width, height = job.height;
    if (width == 0) {
        width = s.input.naturalWidth() > 0 ? s.input.naturalWidth() : 640;
        height = s.input.naturalHeight() > 0 ? s.input.naturalHeight() : 360;
    }
    int code = job.contactSheet.empty() ? renderClip(s, width, height) : renderSheet(s);
    if (code == 0 && s.refused > 0)
        code = complain(kExitFailed, std::to_string(s.refused) + " frame(s) refused by the plugin");
    if (code == 0 && s.stateFaults > 0)
        code = kExitFailed;
    s.plugin.unload();
    s.gl.destroy();
    return code;
}

} // namespace render_tool
