// Renders frames through a plugin as a host would and writes the last output as a PNG.
#include "RenderFrames.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/FrameRunner.h"
#include "host/GlContext.h"
#include "host/HostSurfaces.h"
#include "host/Image.h"
#include "host/PluginHost.h"

namespace render_tool {
namespace {

struct Options {
    std::string out;
    std::string input; // PNG; empty: a generated test pattern
    int32_t width = 0; // output size; 0: the input's size
    int32_t height = 0;
    int32_t hardwareWidth = 0; // input texture size; 0: the image's own
    int32_t hardwareHeight = 0;
    int frames = 1;
    std::string plugin;
};

bool parseSize(const char* text, int32_t& w, int32_t& h) {
    int a = 0;
    int b = 0;
    char rest = 0;
    if (std::sscanf(text, "%dx%d%c", &a, &b, &rest) != 2 || a < 1 || b < 1 || a > 16384 || b > 16384) {
        return false;
    }
    w = a;
    h = b;
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(a, "--out") && hasValue) {
            o.out = argv[++i];
        } else if (!std::strcmp(a, "--input") && hasValue) {
            o.input = argv[++i];
        } else if (!std::strcmp(a, "--size") && hasValue) {
            if (!parseSize(argv[++i], o.width, o.height)) {
                std::fprintf(stderr, "glowbound-render: --size wants WxH, got %s\n", argv[i]);
                return false;
            }
        } else if (!std::strcmp(a, "--hardware-size") && hasValue) {
            if (!parseSize(argv[++i], o.hardwareWidth, o.hardwareHeight)) {
                std::fprintf(stderr, "glowbound-render: --hardware-size wants WxH, got %s\n", argv[i]);
                return false;
            }
        } else if (!std::strcmp(a, "--frames") && hasValue) {
            o.frames = std::atoi(argv[++i]);
            if (o.frames < 1) {
                std::fprintf(stderr, "glowbound-render: --frames wants a count of at least 1\n");
                return false;
            }
        } else if (a[0] != '-' && o.plugin.empty()) {
            o.plugin = a;
        } else {
            std::fprintf(stderr, "glowbound-render: unexpected argument %s\n", a);
            return false;
        }
    }
    if (o.out.empty()) {
        std::fprintf(stderr, "glowbound-render: --out FILE.png is required\n");
        return false;
    }
    return true;
}

// A spectrum a host might send: loud lows falling off towards the highs, moving with time.
std::vector<float> spectrumAt(int frame) {
    std::vector<float> bins(2048);
    for (size_t i = 0; i < bins.size(); ++i) {
        double f = static_cast<double>(i);
        bins[i] =
            static_cast<float>(0.6 / (1.0 + f / 24.0) * (0.75 + 0.25 * std::sin(0.3 * frame + f * 0.05)));
    }
    return bins;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "glowbound-render: %s\n", what.c_str());
    return 1;
}

} // namespace

const char* usage() {
    return "       glowbound-render --out FILE.png [--input IMAGE.png] [--size WxH] [--hardware-size WxH]\n"
           "                        [--frames N] [PLUGIN]\n"
           "  Renders N frames (default 1) through the plugin on a headless OpenGL context and writes the\n"
           "  last output. The input is IMAGE.png or a test pattern; the output size defaults to the "
           "input's.\n";
}

bool wanted(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out")) {
            return true;
        }
    }
    return false;
}

int run(int argc, char** argv, const std::string& defaultPlugin) {
    Options o;
    if (!parse(argc, argv, o)) {
        return 2;
    }
    const std::string plugin = o.plugin.empty() ? defaultPlugin : o.plugin;

    host::Image image;
    std::string error;
    if (o.input.empty()) {
        image = host::testPattern(o.width > 0 ? o.width : 640, o.height > 0 ? o.height : 360);
    } else if (!host::readPng(o.input, image, &error)) {
        return fail(error);
    }
    const int32_t width = o.width > 0 ? o.width : image.width;
    const int32_t height = o.height > 0 ? o.height : image.height;

    host::GlContext gl;
    if (!gl.create(&error)) {
        return fail("no headless OpenGL context: " + error);
    }
    host::PluginHost h;
    if (!h.load(plugin, &error)) {
        return fail(error);
    }
    if (!h.initialise()) {
        return fail(plugin + " refused to initialise");
    }
    host::InputTexture input;
    host::OutputTarget output;
    if (!input.create(image, o.hardwareWidth, o.hardwareHeight)) {
        return fail("the input texture could not be made (is the hardware size smaller than the image?)");
    }
    if (!output.create(width, height)) {
        return fail("the output framebuffer could not be made");
    }
    void* instance = h.instantiate(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    if (instance == nullptr) {
        return fail(plugin + " refused to create an instance");
    }

    // "Audio FFT" is found by its usage, as a host finds the buffer it feeds.
    int64_t fftIndex = -1;
    for (const host::ParamInfo& p : h.params()) {
        if (p.type == ffgl::TypeBuffer && p.usage == ffgl::UsageFft) {
            fftIndex = p.index;
        }
    }

    host::FrameRunner runner(h, instance);
    const uint8_t transparent[4] = {0, 0, 0, 0};
    int faults = 0;
    int refused = 0;
    for (int f = 0; f < o.frames; ++f) {
        const double seconds = f / 60.0;
        runner.sendTime(seconds);
        runner.sendBeat(120.0f, static_cast<float>(std::fmod(seconds * 2.0 / 4.0, 1.0)));
        if (fftIndex >= 0) {
            runner.sendSpectrum(static_cast<uint32_t>(fftIndex), spectrumAt(f));
        }
        output.fill(transparent);
        host::FrameOutcome outcome = runner.process(host::frameInto(output, &input));
        refused += outcome.result == ffgl::kSuccess ? 0 : 1;
        for (const std::string& fault : outcome.stateFaults) {
            std::fprintf(stderr, "glowbound-render: frame %d left GL state behind: %s\n", f, fault.c_str());
            ++faults;
        }
    }
    host::Image result = output.readBack();
    h.deinstantiate(instance);
    input.destroy();
    output.destroy();
    h.unload();
    gl.destroy();

    if (!host::writePng(o.out, result, &error)) {
        return fail(error);
    }
    std::printf("rendered %d frame%s of %dx%d through %s on %s: %s\n", o.frames, o.frames == 1 ? "" : "s",
                width, height, plugin.c_str(), gl.renderer().c_str(), o.out.c_str());
    if (refused > 0) {
        return fail(std::to_string(refused) + " frame(s) refused by the plugin");
    }
    return faults > 0 ? 1 : 0;
}

} // namespace render_tool
