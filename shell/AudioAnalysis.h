// Coarse analysis of the host's audio spectrum: three band levels and 32 log-spaced bands, scaled to 0..1.
#pragma once

#include <atomic>
#include <cstdint>

#include "look/FrameContext.h"

namespace fx {

// Elements start..end-1 of the spectrum that one band averages (start >= end: the band reads nothing).
struct BandRange {
    int32_t start = 0;
    int32_t end = 0;
};

// The elements that band j (1..32) reads from a spectrum of n elements.
BandRange spectrumBand(int32_t j, int32_t n);

// Fills bass, mid, high, bands and audioActive from the n element values v. Leaves them untouched
// (0 and false in a fresh context) when there is too little spectrum to read.
void analyseAudio(const float* v, int32_t n, FrameContext& ctx);
// The same over the element values as the host writes them, possibly from another thread.
void analyseAudio(const std::atomic<float>* v, int32_t n, FrameContext& ctx);

} // namespace fx
