// Sound files through libsndfile, spectra through KISS FFT's real transform (single precision).
#include "AudioFft.h"

#include <kiss_fftr.h>
#include <sndfile.h>

#include <cmath>
#include <new>

namespace render_tool {

// Turns a sound file into one channel of samples, and a moment of that track into a magnitude
// spectrum. readAudio decodes the whole file through libsndfile and averages the channels;
// SpectrumAnalyser::at then windows a stretch of the track and transforms it. The FFT plan, its
// buffers and the window table are made once and reused, and at() overwrites the buffers, so one
// analyser serves one thread at a time.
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
    // Sized by the frames actually read, so a file shorter than its header says gives a shorter
    // track, not a silent tail.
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

struct SpectrumAnalyser::Transform {
    kiss_fftr_cfg plan = nullptr;
    std::vector<kiss_fft_scalar> in = std::vector<kiss_fft_scalar>(kWindowSamples);
    // A real transform of N samples has N/2 + 1 distinct bins, here 2049 for 4096.
    std::vector<kiss_fft_cpx> out = std::vector<kiss_fft_cpx>(kWindowSamples / 2 + 1);
    Transform() : plan(kiss_fftr_alloc(kWindowSamples, 0, nullptr, nullptr)) {
        if (plan == nullptr)
            throw std::bad_alloc();
    }
    ~Transform() { kiss_fftr_free(plan); }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
};

SpectrumAnalyser::SpectrumAnalyser() : fft_(std::make_unique<Transform>()), window_(kWindowSamples) {
    // The periodic Hann window: its samples sum to N/2, so a sine of amplitude A gives |X_k| = A N / 4.
    const double pi = 3.14159265358979323846;
    for (int n = 0; n < kWindowSamples; ++n)
        window_[size_t(n)] = float(0.5 - 0.5 * std::cos(2.0 * pi * n / kWindowSamples));
}

// Defined here because unique_ptr needs the complete Transform to delete it.
SpectrumAnalyser::~SpectrumAnalyser() = default;

std::vector<float> SpectrumAnalyser::at(const AudioTrack& track, double seconds, float gain) {
    const long long centre = std::llround(seconds * track.sampleRate);
    const long long first = centre - kWindowSamples / 2;
    const long long count = static_cast<long long>(track.samples.size());
    std::vector<kiss_fft_scalar>& in = fft_->in;
    for (int n = 0; n < kWindowSamples; ++n) {
        // Signed, as the window may start before the track: at 0 seconds it begins at sample -2048
        // and its first half is silence.
        const long long i = first + n;
        in[size_t(n)] = i >= 0 && i < count ? track.samples[size_t(i)] * window_[size_t(n)] : 0.0f;
    }
    kiss_fftr(fft_->plan, in.data(), fft_->out.data());
    std::vector<float> values(kSpectrumValues);
    // Undoes the A N / 4 of the window, so a sine of amplitude A at a bin's frequency reads A
    // times the gain. The loop below leaves out the last bin, at half the sample rate.
    const float scale = 4.0f / kWindowSamples * gain;
    for (int k = 0; k < kSpectrumValues; ++k)
        values[size_t(k)] = std::hypot(fft_->out[size_t(k)].r, fft_->out[size_t(k)].i) * scale;
    return values;
}

} // namespace render_tool
