// The spectrum the preview tool sends as "Audio FFT": its scale (a full-scale sine reads 1 in its bin), every bin
// of a tone on or between bin centres against the Hann window's closed-form response, and, fed into a plugin
// built on the framework, the band of a test tone rising while the other bands stay low.
#include "glowbound-render/AudioFft.h"

#include "host/GlContext.h"
#include "host/FrameRunner.h"
#include "host/HostSurfaces.h"
#include "host/PluginHost.h"
#include "tests/fixtures/FrameFlowControl.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <ostream>

namespace {

using render_tool::AudioTrack;
using render_tool::SpectrumAnalyser;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
// Within this of full scale, every bin: what single-precision transforms agree to.
constexpr float kTolerance = 1e-4f;

// One second of a sine at `hz`.
AudioTrack sine(double hz, float amplitude, int rate = kRate) {
    AudioTrack track;
    track.sampleRate = rate;
    track.samples.resize(size_t(rate));
    for (size_t i = 0; i < track.samples.size(); ++i)
        track.samples[i] = amplitude * float(std::sin(2.0 * kPi * hz * double(i) / rate));
    return track;
}

// A sine whose frequency sits on the centre of spectrum bin `bin`.
AudioTrack tone(int bin, float amplitude) {
    return sine(render_tool::binFrequency(bin, kRate), amplitude);
}

// What bin k reads for a sine of amplitude 1 that lies `d` bins away from it, through the periodic Hann window
// of kWindowSamples samples: |sin(pi d) / (pi d (1 - d^2))|, 1 on the bin and 0.5 one bin away. (The exact
// response of 4096 samples differs from it by less than 1e-7; so does the sine's mirror image at -f, for tones
// a few bins away from 0 and from the top.)
double hannResponse(double d) {
    if (std::abs(d) < 1e-9)
        return 1.0;
    if (std::abs(std::abs(d) - 1.0) < 1e-9)
        return 0.5;
    return std::abs(std::sin(kPi * d) / (kPi * d * (1.0 - d * d)));
}

// Every value of `values` is the Hann response of a sine of `amplitude` at bin position `position`.
void expectHannSpectrum(const std::vector<float>& values, double position, double amplitude) {
    ASSERT_EQ(values.size(), size_t(render_tool::kSpectrumValues));
    int wrong = 0;
    for (int k = 0; k < render_tool::kSpectrumValues; ++k) {
        const double expected = amplitude * hannResponse(k - position);
        if (std::abs(values[size_t(k)] - expected) > kTolerance && ++wrong <= 5) {
            ADD_FAILURE() << "bin " << k << " reads " << values[size_t(k)] << ", expected " << expected;
        }
    }
    EXPECT_EQ(wrong, 0) << "bins off the Hann response of a sine at bin " << position;
}

struct Tone {
    const char* name;
    int bin;
    int band;              // the plugin's band (1 to 32) holding the bin
    std::vector<int> also; // bands holding the bins beside it, which the window's leakage reaches
};

void PrintTo(const Tone& t, std::ostream* os) {
    *os << t.name;
}

// Bands after the plugin's table for 2048 values: 11 holds 8-9, 12 holds 10-11, 18 37-44, 24 132-163,
// 30 475-587.
const Tone kTones[] = {
    {"Bass108Hz", 10, 12, {11}},
    {"Low431Hz", 40, 18, {}},
    {"Mid1615Hz", 150, 24, {}},
    {"High5383Hz", 500, 30, {}},
};

class ToneSpectrum : public ::testing::TestWithParam<Tone> {};

TEST_P(ToneSpectrum, FullScaleSineReadsOneInItsBin) {
    SpectrumAnalyser analyser;
    const int k = GetParam().bin;
    const std::vector<float> values = analyser.at(tone(k, 1.0f), 0.5);
    // The Hann window spreads a bin-centred tone over exactly its two neighbours, at half the amplitude.
    EXPECT_NEAR(values[size_t(k)], 1.0f, kTolerance);
    EXPECT_NEAR(values[size_t(k - 1)], 0.5f, kTolerance);
    EXPECT_NEAR(values[size_t(k + 1)], 0.5f, kTolerance);
    expectHannSpectrum(values, k, 1.0);
    // The gain scales every value; silence before the start and after the end reads 0.
    EXPECT_NEAR(analyser.at(tone(k, 1.0f), 0.5, 0.25f)[size_t(k)], 0.25f, kTolerance);
    EXPECT_EQ(analyser.at(tone(k, 1.0f), 5.0)[size_t(k)], 0.0f);
}

// Tones between bin centres, at other amplitudes and rates: each bin reads the window's response at its
// distance from the tone.
struct OffCentreTone {
    const char* name;
    double hz;
    float amplitude;
    int rate;
};

void PrintTo(const OffCentreTone& t, std::ostream* os) {
    *os << t.name;
}

const OffCentreTone kOffCentreTones[] = {
    {"A1000HzAt44k", 1000.0, 0.8f, 44100},    // bin 92.88
    {"A440HzAt48k", 440.0, 0.3f, 48000},      // bin 37.55
    {"QuarterBin", (200.25 * 44100) / 4096, 1.0f, 44100},
    {"HalfBin", (700.5 * 44100) / 4096, 0.5f, 44100},
    {"A12345HzAt48k", 12345.0, 0.9f, 48000},  // bin 1053.44
};

class OffCentreSpectrum : public ::testing::TestWithParam<OffCentreTone> {};

TEST_P(OffCentreSpectrum, EveryBinFollowsTheHannResponse) {
    const OffCentreTone& t = GetParam();
    SpectrumAnalyser analyser;
    expectHannSpectrum(analyser.at(sine(t.hz, t.amplitude, t.rate), 0.5), t.hz * render_tool::kWindowSamples / t.rate,
                       t.amplitude);
}

INSTANTIATE_TEST_SUITE_P(Tones, OffCentreSpectrum, ::testing::ValuesIn(kOffCentreTones));

// The whole audio path as a host drives it: spectrum values into the buffer parameter, a processed frame, and
// the bands the plugin's analysis made of them.
TEST_P(ToneSpectrum, RaisesOnlyItsBandInThePlugin) {
    host::GlContext gl;
    std::string error;
    ASSERT_TRUE(gl.create(&error)) << error;
    host::PluginHost h;
    ASSERT_TRUE(h.load(std::string(GLOWBOUND_BUILD_DIR) + "/FrameFlowPlugin.so", &error)) << error;
    ASSERT_TRUE(h.initialise());
    // The control block lives in the library the host loaded; a second handle reaches it.
    void* lib =
        dlopen((std::string(GLOWBOUND_BUILD_DIR) + "/FrameFlowPlugin.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto control = reinterpret_cast<FrameFlowControlFn>(dlsym(lib, "frameFlowControl"));
    dlclose(lib);
    ASSERT_NE(control, nullptr);
    int64_t fft = -1;
    for (const host::ParamInfo& p : h.params())
        if (p.type == ffgl::TypeBuffer && p.usage == ffgl::UsageFft)
            fft = p.index;
    ASSERT_GE(fft, 0);

    void* instance = h.instantiate(16, 16);
    ASSERT_NE(instance, nullptr);
    {
        host::InputTexture input;
        host::OutputTarget output;
        ASSERT_TRUE(input.create(host::testPattern(16, 16)));
        ASSERT_TRUE(output.create(16, 16));
        host::FrameRunner runner(h, instance);
        SpectrumAnalyser analyser;
        ASSERT_TRUE(runner.sendSpectrum(uint32_t(fft), analyser.at(tone(GetParam().bin, 1.0f), 0.5)));
        ASSERT_EQ(runner.process(host::frameInto(output, &input)).result, ffgl::kSuccess);
        const fx::FrameContext& frame = control()->lastFrame;
        ASSERT_TRUE(frame.audioActive);
        for (int band = 1; band <= 32; ++band) {
            const float level = frame.bands[band - 1];
            const bool lit = band == GetParam().band;
            const bool leak =
                std::find(GetParam().also.begin(), GetParam().also.end(), band) != GetParam().also.end();
            if (lit) {
                EXPECT_GT(level, 0.1f) << "band " << band;
            } else if (!leak) {
                EXPECT_LT(level, 0.001f) << "band " << band;
            }
        }
        input.destroy();
        output.destroy();
    }
    EXPECT_TRUE(h.deinstantiate(instance));
    h.unload();
}

INSTANTIATE_TEST_SUITE_P(Tones, ToneSpectrum, ::testing::ValuesIn(kTones));

TEST(AudioFiles, ReadMixesChannelsDown) {
    // Written through libsndfile by the test itself: left +0.5, right -0.25.
    const std::string path = ::testing::TempDir() + "/glowbound-stereo.wav";
    {
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        const float frames[8] = {0.5f, -0.25f, 0.5f, -0.25f, 0.5f, -0.25f, 0.5f, -0.25f};
        sf_writef_float(f, frames, 4);
        sf_close(f);
    }
    AudioTrack track;
    std::string problem;
    ASSERT_TRUE(render_tool::readAudio(path, track, problem)) << problem;
    EXPECT_EQ(track.sampleRate, 8000);
    ASSERT_EQ(track.samples.size(), 4u);
    EXPECT_FLOAT_EQ(track.samples[0], 0.125f);
    EXPECT_FALSE(render_tool::readAudio(path + ".missing", track, problem));
    EXPECT_NE(problem.find("cannot read the audio file"), std::string::npos);
    std::remove(path.c_str());
}

} // namespace
