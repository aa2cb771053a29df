// Reading a rendered picture back as runs of lit pixels and colour slots, for the tests that measure what
// the styles draw.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace fx::test {

// Which colour slot a pixel shows when the slots hold pure red, green and blue: the channel that stands
// out, or -1 for none (too faint or transparent, or a mix).
inline int slotOf(const uint8_t* px) {
    const int top = int(std::max_element(px, px + 3) - px);
    const int rest = std::max(px[(top + 1) % 3], px[(top + 2) % 3]);
    return px[3] >= 128 && px[top] >= 24 && px[top] > 4 * rest ? top : -1;
}

// A run of lit pixel centres, from the first to the last.
struct Span {
    float from, to;
    float mid() const { return 0.5f * (from + to); }
    float length() const { return to - from + 1.0f; }
};

// The runs of i in 0 .. n - 1 for which lit(i) holds, each placed at first + i.
template <typename Lit> std::vector<Span> runsOf(int n, Lit lit, float first = 0.0f) {
    std::vector<Span> runs;
    for (int i = 0; i < n; ++i) {
        if (!lit(i)) {
            continue;
        }
        const float at = first + float(i);
        if (!runs.empty() && runs.back().to == at - 1.0f) {
            runs.back().to = at;
        } else {
            runs.push_back({at, at});
        }
    }
    return runs;
}

} // namespace fx::test
