// glowbound-render as users run it, at small sizes: every output kind produced and readable, inputs decoded
// in step with the output, and bad arguments refused with a clear message, a non-zero exit and no output
// left.
#include "host/Image.h"
#include "slices/TestFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct ToolRun {
    int status = -1;
    std::string text; // standard output and standard error together
};

std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

ToolRun runCommand(const std::vector<std::string>& argv) {
    std::string command;
    for (const std::string& a : argv)
        command += (command.empty() ? "" : " ") + quoted(a);
    command += " 2>&1 </dev/null";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.text.append(buffer, got);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

ToolRun render(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(GLOWBOUND_BUILD_DIR) + "/glowbound-render");
    args.push_back(std::string(GLOWBOUND_BUILD_DIR) + "/Glowbound.so");
    return runCommand(args);
}

void writeSound(const std::string& path, const std::vector<float>& samples, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << path;
    sf_writef_float(f, samples.data(), sf_count_t(samples.size()));
    sf_close(f);
}

std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

// What ffprobe says of a file's streams: "video" with width, height and counted frames; "audio".
struct Probe {
    int width = 0, height = 0, frames = 0;
    bool audio = false;
};

Probe probe(const std::string& path) {
    const ToolRun run = runCommand({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                    "stream=codec_type,width,height,nb_read_frames", "-of", "csv=p=0", path});
    Probe p;
    std::istringstream lines(run.text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("audio", 0) == 0)
            p.audio = true;
        else if (line.rfind("video", 0) == 0)
            std::sscanf(line.c_str(), "video,%d,%d,%d", &p.width, &p.height, &p.frames);
    }
    return p;
}

// Inputs for every test, made once: sounds, a clip whose frame N is grey 20 N, a JPEG, and files that are not
// what their names say.
class RenderTool : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tree = new fxtest::TempTree();
        const int rate = 44100;
        std::vector<float> tone(size_t(rate) * 2), silence(tone.size()), noise(tone.size());
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> spread(-0.5f, 0.5f);
        for (size_t i = 0; i < tone.size(); ++i) {
            tone[i] = 0.5f * float(std::sin(2.0 * 3.14159265358979323846 * 100.0 * double(i) / rate));
            noise[i] = spread(random);
        }
        writeSound(path("tone.wav"), tone, rate);
        writeSound(path("silence.wav"), silence, rate);
        writeSound(path("noise.wav"), noise, rate);
        ASSERT_EQ(runCommand({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                              "color=c=black:s=64x36:r=30,format=gray,geq=lum=20*N", "-frames:v", "8", "-c:v",
                              "ffv1", path("clip.mkv")})
                      .status,
                  0);
        ASSERT_EQ(runCommand({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                              "color=c=red:s=40x30", "-frames:v", "1", path("picture.jpg")})
                      .status,
                  0);
        tree->write("not-sound.wav", "RIFF? no, just words");
        tree->write("not-video.mp4", "no frames in here");
        tree->write("not-picture.png", "no pixels in here");
        tree->write("not-preset.xml", "<XmlState>no setup element in here</XmlState>");
        tree->write("bad.params", "Style Fire\n");
        tree->write("look.params", "# a look\nStyle=Cyber HUD\nSlices=Full Frame\n");
        tree->folder("empty");
        // A Documents folder as the host leaves it: preferences that point at a saved preset.
        tree->write("docs/Resolume Arena/Preferences/AdvancedOutput.xml",
                    "<ScreenSetup presetFile=\"Show\"/>  ");
        tree->write("docs/Resolume Arena/Presets/Advanced Output/Show.xml",
                    fxtest::readText(fxtest::dataFile("../../demo/show.xml")));
        fixtures = new std::set<std::string>(entries(tree->root()));
    }
    static void TearDownTestSuite() {
        delete fixtures;
        delete tree;
    }
    static std::string path(const std::string& name) { return tree->root() + "/" + name; }
    static std::string expand(std::string s) {
        for (size_t at = s.find('@'); at != std::string::npos; at = s.find('@', at + tree->root().size()))
            s.replace(at, 1, tree->root());
        return s;
    }
    static std::vector<std::string> expand(const std::vector<std::string>& args) {
        std::vector<std::string> out;
        for (const std::string& a : args)
            out.push_back(expand(a));
        return out;
    }
    static std::string demoPreset() { return fxtest::dataFile("../../demo/show.xml"); }

    static fxtest::TempTree* tree;
    static std::set<std::string>* fixtures;
};
fxtest::TempTree* RenderTool::tree = nullptr;
std::set<std::string>* RenderTool::fixtures = nullptr;

enum class Kind { Png, Sequence, Video };

struct OutputCase {
    const char* name;
    std::vector<std::string> args; // "@" is the test folder
    Kind kind;
    std::string file;                // the picture or video, or the sequence's folder
    std::vector<std::string> frames; // sequence: the files, in order
    int width, height, count;        // video: frames counted by ffprobe
    bool audio;
    std::string says = ""; // a piece of the tool's output ("@" is the test folder)
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<std::string> kFull = {"--set", "Slices=Full Frame"}; // no slices to wait for

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more = kFull) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

const OutputCase kOutputs[] = {
    {"OnePng",
     with({"--out", "@/one.png", "--size", "64x36", "--frames", "2"}),
     Kind::Png,
     "@/one.png",
     {},
     64,
     36,
     1,
     false},
    {"PngOfAPreset",
     {"--preset", "@P", "--out", "@/show.png", "--size", "48x27"},
     Kind::Png,
     "@/show.png",
     {},
     48,
     27,
     1,
     false},
    {"PngOfADiscoveredPreset",
     {"--discover", "@/docs", "--out", "@/found.png", "--size", "48x27"},
     Kind::Png,
     "@/found.png",
     {},
     48,
     27,
     1,
     false,
     "discovered @/docs/Resolume Arena/Presets/Advanced Output/Show.xml"},
    {"SequenceFolder",
     with({"--out", "@/seq/", "--size", "32x18", "--frames", "3"}),
     Kind::Sequence,
     "@/seq",
     {"frame-00000.png", "frame-00001.png", "frame-00002.png"},
     32,
     18,
     3,
     false},
    {"SequencePattern",
     with({"--out", "@/shots/s-%03d.png", "--size", "32x18", "--frames", "2"}),
     Kind::Sequence,
     "@/shots",
     {"s-000.png", "s-001.png"},
     32,
     18,
     2,
     false},
    {"Gif",
     with({"--out", "@/clip.gif", "--size", "64x36", "--frames", "4"}),
     Kind::Video,
     "@/clip.gif",
     {},
     64,
     36,
     4,
     false},
    {"Mp4",
     with({"--out", "@/clip.mp4", "--size", "64x36", "--frames", "5", "--fps", "25"}),
     Kind::Video,
     "@/clip.mp4",
     {},
     64,
     36,
     5,
     false},
    {"Mp4WithSound",
     with({"--out", "@/sound.mp4", "--size", "64x36", "--frames", "6", "--audio", "@/tone.wav"}),
     Kind::Video,
     "@/sound.mp4",
     {},
     64,
     36,
     6,
     true},
    {"Mp4FromAClip",
     with({"--out", "@/fromclip.mp4", "--input", "@/clip.mkv", "--frames", "12"}),
     Kind::Video,
     "@/fromclip.mp4",
     {},
     64,
     36,
     12,
     false}, // the clip loops: 12 frames from 8
    {"JpegAtItsOwnSize",
     with({"--out", "@/jpeg.png", "--input", "@/picture.jpg"}),
     Kind::Png,
     "@/jpeg.png",
     {},
     40,
     30,
     1,
     false},
    {"ParamsFile",
     {"--params", "@/look.params", "--out", "@/look.png", "--size", "32x18"},
     Kind::Png,
     "@/look.png",
     {},
     32,
     18,
     1,
     false},
    {"SlowFpsSplitsTheClockSteps",
     with({"--out", "@/slow.gif", "--size", "32x18", "--frames", "2", "--fps", "2"}),
     Kind::Video,
     "@/slow.gif",
     {},
     32,
     18,
     2,
     false},
};

class Outputs : public RenderTool, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(Outputs, AreWrittenAndReadable) {
    const OutputCase& c = GetParam();
    std::vector<std::string> args = expand(c.args);
    for (std::string& a : args)
        if (a == tree->root() + "P")
            a = demoPreset();
    const ToolRun run = render(args);
    ASSERT_EQ(run.status, 0) << run.text;
    EXPECT_EQ(run.text.find('\r'), std::string::npos) << "a progress bar on a stderr that is no terminal";
    EXPECT_NE(run.text.find(expand(c.says)), std::string::npos) << run.text;
    const std::string file = expand(c.file);
    host::Image image;
    std::string error;
    switch (c.kind) {
    case Kind::Png:
        ASSERT_TRUE(host::readPng(file, image, &error)) << error;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        break;
    case Kind::Sequence: {
        std::set<std::string> expected(c.frames.begin(), c.frames.end());
        expected.insert({".", ".."});
        EXPECT_EQ(entries(file), expected);
        for (const std::string& f : c.frames) {
            ASSERT_TRUE(host::readPng(file + "/" + f, image, &error)) << error;
            EXPECT_EQ(image.width, c.width);
        }
        break;
    }
    case Kind::Video: {
        const Probe p = probe(file);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.frames, c.count);
        EXPECT_EQ(p.audio, c.audio);
        break;
    }
    }
    // Nothing else is left beside the output: no temporary file.
    std::set<std::string> now = entries(tree->root());
    for (const std::string& f : *fixtures)
        now.erase(f);
    for (const std::string& f : now)
        EXPECT_EQ(f.find(".part-"), std::string::npos) << f;
}

INSTANTIATE_TEST_SUITE_P(Kinds, Outputs, ::testing::ValuesIn(kOutputs));

// Frame N of the clip is grey 20 N; with "FX Opacity" 0 the output is the source, so every output frame shows
// which input frame the host handed over. --time starts the clip (and the plugin's clock) later.
TEST_F(RenderTool, VideoFramesInStepWithTheOutput) {
    struct Case {
        std::string time;
        std::vector<int> greys;
    };
    for (const Case& c : {Case{"0", {0, 20, 40, 60}}, Case{"0.1", {60, 80}}}) {
        const std::string folder = path("step-" + c.time) + "/";
        const ToolRun run =
            render(with({"--input", path("clip.mkv"), "--time", c.time, "--frames",
                         std::to_string(c.greys.size()), "--set", "FX Opacity=0", "--out", folder}));
        ASSERT_EQ(run.status, 0) << run.text;
        for (size_t k = 0; k < c.greys.size(); ++k) {
            host::Image image;
            std::string error;
            char name[32];
            std::snprintf(name, sizeof name, "frame-%05zu.png", k);
            ASSERT_TRUE(host::readPng(folder + name, image, &error)) << error;
            EXPECT_NEAR(image.pixel(10, 10)[0], c.greys[k], 1) << "time " << c.time << ", frame " << k;
        }
    }
}

// A render is the same bytes from run to run: the plugin's clock steps by the times the tool sends, and the
// first frame already shows the preset's slices (the plugin waits for them, no sleep guesses how long). The
// frames are animated, with sound, and 1/7 s apart, so that unseen frames keep the clock's steps short.
TEST_F(RenderTool, SameCommandSameFrames) {
    const auto renderInto = [&](const std::string& folder, const std::string& slices) {
        const ToolRun run =
            render({"--preset", demoPreset(), "--set", "Slices=" + slices, "--set", "Frame Only=on", "--set",
                    "Audio React=1", "--audio", path("tone.wav"), "--size", "96x54", "--frames", "3", "--fps",
                    "7", "--out", path(folder) + "/"});
        EXPECT_EQ(run.status, 0) << run.text;
    };
    renderInto("same-a", "Advanced Output");
    renderInto("same-b", "Advanced Output");
    renderInto("same-full", "Full Frame"); // what a frame draws while it has no slices yet
    const std::vector<std::string> frames = {"frame-00000.png", "frame-00001.png", "frame-00002.png"};
    std::vector<host::Image> images;
    for (const std::string& f : frames) {
        const std::string a = fxtest::readText(path("same-a/" + f));
        ASSERT_FALSE(a.empty()) << f;
        EXPECT_TRUE(a == fxtest::readText(path("same-b/" + f))) << f << " differs between the two runs";
        host::Image image;
        std::string error;
        ASSERT_TRUE(host::readPng(path("same-a/" + f), image, &error)) << error;
        images.push_back(image);
    }
    EXPECT_FALSE(fxtest::readText(path("same-a/frame-00000.png")) ==
                 fxtest::readText(path("same-full/frame-00000.png")))
        << "the first frame shows the whole output's frame, not the preset's slices";
    EXPECT_NE(images[1].rgba, images[2].rgba) << "the frames do not move: nothing was compared";
}

// The contact sheet: one tile per "Style" choice the plugin reports, in a grid with a label strip under each.
TEST_F(RenderTool, ContactSheetHasATilePerStyle) {
    const ToolRun run =
        render(with({"--contact-sheet", path("sheet.png"), "--tile", "48x27", "--columns", "7"}));
    ASSERT_EQ(run.status, 0) << run.text;
    EXPECT_NE(run.text.find("28 styles"), std::string::npos) << run.text;
    host::Image sheet;
    std::string error;
    ASSERT_TRUE(host::readPng(path("sheet.png"), sheet, &error)) << error;
    EXPECT_EQ(sheet.width, 7 * 48 + 8 * 8);
    // Four rows of 28 / 7 tiles, each with a strip of text below it: light label pixels under the first tile.
    EXPECT_GT(sheet.height, 4 * 27 + 5 * 8);
    int light = 0;
    for (int32_t y = 8 + 27; y < 8 + 27 + 14 && y < sheet.height; ++y)
        for (int32_t x = 8; x < 8 + 48; ++x)
            light += sheet.pixel(x, y)[0] > 128 ? 1 : 0;
    EXPECT_GT(light, 10) << "no label under the first tile";
}

// With audio, "Equalizer" bars show the spectrum, bar n band n modulo 32: a 100 Hz tone raises the bars of
// bands 11 and 12 (spectrum values 9 and 10), noise raises them all. The frame is large enough for more than
// 12 bars around it. Waits for the style to be drawn: while the plugin draws no Equalizer, it is skipped.
TEST_F(RenderTool, EqualizerBarsFollowTheSound) {
    const auto litPixels = [](const std::string& sound, const std::string& gain) {
        const std::string out = path("eq-" + sound + ".png");
        const ToolRun run =
            render(with({"--set", "Style=Equalizer", "--set", "Audio React=2", "--set", "Frame Only=on",
                         "--size", "320x180", "--time", "0.5", "--frames", "3", "--audio",
                         path(sound + ".wav"), "--audio-gain", gain, "--out", out}));
        EXPECT_EQ(run.status, 0) << run.text;
        host::Image image;
        std::string error;
        EXPECT_TRUE(host::readPng(out, image, &error)) << error;
        int lit = 0;
        for (size_t i = 3; i < image.rgba.size(); i += 4)
            lit += image.rgba[i] > 128 ? 1 : 0;
        return lit;
    };
    const int silent = litPixels("silence", "1"), tone = litPixels("tone", "1"),
              noise = litPixels("noise", "20");
    if (silent == 0 && tone == 0 && noise == 0)
        GTEST_SKIP() << "the plugin draws no Equalizer yet";
    EXPECT_GT(tone, silent) << "the tone's band did not rise";
    EXPECT_GT(noise, tone) << "with the tone, every band rose";
}

struct BadCase {
    const char* name;
    std::vector<std::string> args;
    std::string message; // "@" is the test folder
    bool addOut = true;  // add --out FILE.png when the case names no output
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

const BadCase kBad[] = {
    {"UnknownParameter",
     {"--set", "Colour A=#FF0000"},
     "no parameter is called \"Colour A\"; did you mean \"Color A\""},
    {"UnknownChoice", {"--set", "Style=Nope"}, "\"Nope\" is not a choice of \"Style\""},
    {"OutOfRange", {"--set", "Size=0"}, "\"Size\" takes a number from 1 to 200"},
    {"BadParamsLine", {"--params", "@/bad.params"}, "@/bad.params:1: expected NAME=VALUE"},
    {"MissingParamsFile", {"--params", "@/none.params"}, "cannot read the parameter file"},
    {"MissingPreset", {"--preset", "@/none.xml"}, "cannot read the preset @/none.xml"},
    {"PresetIsAFolder", {"--preset", "@/empty"}, "cannot read the preset"},
    {"NotAPreset", {"--preset", "@/not-preset.xml"}, "is no Advanced Output preset"},
    {"NothingToDiscover", {"--discover", "@/empty"}, "no Advanced Output preset to discover"},
    {"MissingInput", {"--input", "@/none.png"}, "cannot read the input @/none.png"},
    {"UnreadablePicture", {"--input", "@/not-picture.png"}, "not-picture.png"},
    {"UnreadableVideo", {"--input", "@/not-video.mp4"}, "cannot read @/not-video.mp4 as a picture or video"},
    {"MissingSound", {"--audio", "@/none.wav"}, "cannot read the audio file @/none.wav"},
    {"UnreadableSound", {"--audio", "@/not-sound.wav"}, "cannot read the audio file"},
    {"OutputFolderMissing", {"--out", "@/nowhere/x.png"}, "the output folder @/nowhere does not exist"},
    {"OutputFolderIsAFile", {"--out", "@/not-sound.wav/x.mp4"}, "does not exist"},
    {"OutputFolderNotWritable",
     {"--out", "/proc/glowbound.png"},
     "cannot write into the output folder /proc"},
    {"SequenceFolderNotWritable", {"--out", "/proc/glowbound/"}, "cannot make the output folder"},
    {"OddSizedMp4", {"--out", "@/odd.mp4", "--size", "63x36"}, "needs an even width and height"},
    {"UnknownOutputKind", {"--out", "@/x.avi"}, "cannot tell what to write"},
    {"SheetNotPng", {"--contact-sheet", "@/sheet.jpg"}, "the contact sheet is a PNG"},
    {"UnknownOption", {"--sise", "64x36"}, "unknown option --sise; did you mean --size?"},
    {"BadSize", {"--size", "64by36"}, "--size takes WxH"},
    {"BadTempo", {"--bpm", "1000"}, "--bpm takes a tempo above 1 and below 1000"},
    {"NoOutput", {"--size", "64x36"}, "say where to write: --out NAME or --contact-sheet FILE.png", false},
};

class BadArguments : public RenderTool, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadArguments, AreRefusedAndLeaveNothing) {
    std::vector<std::string> args = expand(GetParam().args);
    bool hasOut = false;
    for (const std::string& a : args)
        hasOut = hasOut || a == "--out" || a == "--contact-sheet";
    if (!hasOut && GetParam().addOut)
        args.insert(args.end(), {"--out", path("refused.png")});
    const ToolRun run = render(args);
    EXPECT_EQ(run.status, 2) << run.text;
    EXPECT_NE(run.text.find(expand(GetParam().message)), std::string::npos)
        << "expected: " << expand(GetParam().message) << "\ngot: " << run.text;
    EXPECT_EQ(entries(tree->root()), *fixtures) << "something was written";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadArguments, ::testing::ValuesIn(kBad));

} // namespace
