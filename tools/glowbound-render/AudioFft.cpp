// Sound files through libsndfile, spectra through FFTW (single precision).
#include "AudioFft.h"

#include <fftw3.h>
#include <sndfile.h>

#include <cmath>

namespace render_tool {

bool readAudio(const std::string& path, AudioTrack& track, std::string& problem) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        problem = "cannot read the audio file " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 1) {
        sf_close(file);
        problem = "the audio file " + path + " holds no sound";
        return false;
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    if (got < 1) {
        problem = "the audio file " + path + " holds no sound";
        return false;
    }
    track.sampleRate = info.samplerate;
    track.samples.assign(static_cast<size_t>(got), 0.0f);
    const size_t channels = static_cast<size_t>(info.channels);
    for (size_t i = 0; i < track.samples.size(); ++i) {
        float sum = 0.0f;
        for (size_t c = 0; c < channels; ++c)
            sum += interleaved[i * channels + c];
        track.samples[i] = sum / float(channels);
    }
    return true;
}

SpectrumAnalyser::SpectrumAnalyser() : window_(kWindowSamples) {
    in_ = fftwf_alloc_real(kWindowSamples);
    auto* out = fftwf_alloc_complex(kWindowSamples / 2 + 1);
    out_ = out;
    plan_ = fftwf_plan_dft_r2c_1d(kWindowSamples, in_, out, FFTW_ESTIMATE);
    // The periodic Hann window: its samples sum to N/2, so a sine of amplitude A gives |X_k| = A N / 4.
    const double pi = 3.14159265358979323846;
    for (int n = 0; n < kWindowSamples; ++n)
        window_[size_t(n)] = float(0.5 - 0.5 * std::cos(2.0 * pi * n / kWindowSamples));
}

SpectrumAnalyser::~SpectrumAnalyser() {
    fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
    fftwf_free(static_cast<fftwf_complex*>(out_));
    fftwf_free(in_);
}

std::vector<float> SpectrumAnalyser::at(const AudioTrack& track, double seconds, float gain) {
    const long long centre = std::llround(seconds * track.sampleRate);
    const long long first = centre - kWindowSamples / 2;
    const long long count = static_cast<long long>(track.samples.size());
    for (int n = 0; n < kWindowSamples; ++n) {
        const long long i = first + n;
        in_[n] = i >= 0 && i < count ? track.samples[size_t(i)] * window_[size_t(n)] : 0.0f;
    }
    fftwf_execute(static_cast<fftwf_plan>(plan_));
    const auto* out = static_cast<const fftwf_complex*>(out_);
    std::vector<float> values(kSpectrumValues);
    const float scale = 4.0f / kWindowSamples * gain;
    for (int k = 0; k < kSpectrumValues; ++k)
        values[size_t(k)] = std::hypot(out[k][0], out[k][1]) * scale;
    return values;
}

} // namespace render_tool
