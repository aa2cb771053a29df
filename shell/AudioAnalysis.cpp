// Audio analysis of the "Audio FFT" element values. Element 0, the lowest bin, carries no music and is
// skipped.
#include "shell/AudioAnalysis.h"

#include <algorithm>
#include <cmath>

namespace fx {
namespace {

// Highest element the bands look at: the spectrum above it holds little worth showing.
constexpr int32_t kBandElements = 900;

// A value that is not a finite number counts as silence: one bad element must not spoil a frame.
float valueOf(float v) {
    return std::isfinite(v) ? v : 0.0f;
}
float valueOf(const std::atomic<float>& v) {
    return valueOf(v.load(std::memory_order_relaxed));
}

// Average magnitude of elements first..last-1, 0 when the range is empty.
template <typename Value> float averageMagnitude(const Value* v, int32_t first, int32_t last) {
    if (first >= last) {
        return 0.0f;
    }
    double sum = 0.0;
    for (int32_t i = first; i < last; ++i) {
        sum += std::fabs(static_cast<double>(valueOf(v[i])));
    }
    return static_cast<float>(sum / static_cast<double>(last - first));
}

float scaled(float gain, float level) {
    return std::min(gain * level, 1.0f);
}

} // namespace

BandRange spectrumBand(int32_t j, int32_t n) {
    int32_t span = n > kBandElements ? kBandElements : n;
    auto lo = static_cast<int32_t>(std::pow(static_cast<double>(span), (j - 1) / 32.0));
    auto hi = static_cast<int32_t>(std::pow(static_cast<double>(span), j / 32.0));
    BandRange band;
    band.start = lo == 0 ? 1 : lo;
    band.end = std::min(std::max(hi, lo + 1), n);
    return band;
}

namespace {

template <typename Value> void analyse(const Value* v, int32_t n, FrameContext& ctx) {
    if (v == nullptr || n <= 1) {
        return;
    }
    ctx.bass = scaled(2.0f, averageMagnitude(v, 1, std::min(n, 12)));
    if (n <= 12) {
        ctx.mid = 0.0f;
        ctx.high = 0.0f;
        if (n <= 2) {
            return;
        }
    } else {
        ctx.mid = scaled(4.0f, averageMagnitude(v, 12, std::min(n, 120)));
        ctx.high = n <= 120 ? 0.0f : scaled(8.0f, averageMagnitude(v, 120, std::min(n, 700)));
    }
    for (int32_t j = 1; j <= kSpectrumBands; ++j) {
        BandRange band = spectrumBand(j, n);
        // From 2 for the lowest band to 8 for the highest: the top of a spectrum is always quieter.
        float gain = 2.0f * std::pow(4.0f, static_cast<float>(j - 1) / 31.0f);
        ctx.bands[j - 1] = scaled(gain, averageMagnitude(v, band.start, band.end));
    }
    ctx.audioActive = true;
}

} // namespace

void analyseAudio(const float* v, int32_t n, FrameContext& ctx) {
    analyse(v, n, ctx);
}

void analyseAudio(const std::atomic<float>* v, int32_t n, FrameContext& ctx) {
    analyse(v, n, ctx);
}

} // namespace fx
