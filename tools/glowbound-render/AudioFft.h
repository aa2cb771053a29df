// A sound file decoded whole into one channel, and the magnitude spectrum a host writes into "Audio FFT" for
// a moment of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace render_tool {

constexpr int kSpectrumValues = 2048;               // elements of the plugin's "Audio FFT" buffer
constexpr int kWindowSamples = 2 * kSpectrumValues; // samples in one analysis window

struct AudioTrack {
    int sampleRate = 0;
    std::vector<float> samples; // the channels mixed down to one (their average)
    double seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }
};

// Any file libsndfile reads (WAV, FLAC, Ogg...). False with `problem` when it cannot be read or is empty.
bool readAudio(const std::string& path, AudioTrack& track, std::string& problem);

// Frequency in Hz of spectrum value k for a track of this sample rate.
inline double binFrequency(int k, int sampleRate) {
    return double(k) * sampleRate / kWindowSamples;
}

// The spectrum at one moment: a Hann window of kWindowSamples samples centred on the moment (samples before
// the start or after the end are silence), transformed with a real FFT; value k is the amplitude of bin k, scaled
// so that a full-scale sine at the bin's frequency reads 1 (4 |X_k| / N), times `gain`.
class SpectrumAnalyser {
public:
    SpectrumAnalyser();
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    std::vector<float> at(const AudioTrack& track, double seconds, float gain = 1.0f);

private:
    struct Transform; // the FFT library's plan and buffers
    std::unique_ptr<Transform> fft_;
    std::vector<float> window_;
};

} // namespace render_tool
