// The line family ("Twin Line", "Sunset Glow") drawn for real and read back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "look/StyleTable.h"
#include "tests/render/StyleFixtures.h"

namespace fx {
namespace {

using namespace test::rectangle;

using LineStyles = test::rectangle::StyleRectangle;

// One colour read on the line, and where along the outline (0..1) its pixel lies.
struct Sample {
    float x;
    const uint8_t* px;
};

// The sample whose place along the outline is nearest to x, going round.
const Sample& nearestTo(const std::vector<Sample>& samples, float x) {
    const auto gap = [x](const Sample& s) {
        const float d = std::fabs(s.x - (x - std::floor(x)));
        return std::min(d, 1.0f - d);
    };
    return *std::min_element(samples.begin(), samples.end(),
                             [&](const Sample& a, const Sample& b) { return gap(a) < gap(b); });
}

float roundGap(float a, float b) {
    const float d = std::fabs(a - b) - std::floor(std::fabs(a - b));
    return std::min(d, 1.0f - d);
}

int colourDistance(const uint8_t* px, Rgb c) {
    return std::max({std::abs(px[0] - int(c.r * 255)), std::abs(px[1] - int(c.g * 255)),
                     std::abs(px[2] - int(c.b * 255))});
}

// With its gradient the one line runs through the slots along the outline: slot 2 at the outline's start,
// slot 0 halfway round, slot 1 between them, smoothly and the same way back; the colour phase moves the
// colours along the outline.
TEST_F(LineStyles, SunsetGlowRunsThroughTheSlotsAlongTheOutline) {
    scene(40.0f);
    FrameUniforms u = look(kStyleSunsetGlow);
    u.style[2] = float(kStyles[kStyleSunsetGlow].gradientKind);
    const std::vector<float> probed = probeAt(0.0f);
    std::map<float, Pixels> drawn;
    std::map<float, std::vector<Sample>> samples;
    for (float colourPhase : {0.0f, 0.3f}) {
        u.motion[3] = colourPhase;
        drawn[colourPhase] = draw(u);
        const Pixels& img = drawn[colourPhase];
        const std::vector<Span> band = bandsOf(img, kBottom, 40, opaque, 0.9f);
        ASSERT_EQ(band.size(), 1u) << "one line";
        for (const Side& s : kSides) {
            const std::vector<Span> mine = bandsOf(img, s, 40, opaque, 0.9f);
            ASSERT_EQ(mine.size(), 1u) << s.name;
            EXPECT_EQ(mine[0].from, band[0].from) << s.name << ": the line's depth";
            EXPECT_EQ(mine[0].to, band[0].to) << s.name << ": the line's thickness";
            const float depth = band[0].mid();
            const uint8_t* last = nullptr;
            for (float along = depth + 2.5f; along < s.len - depth - 2; along += 1.0f) {
                const Px q = pixelAt(s, along, depth);
                const uint8_t* px = img.at(q);
                samples[colourPhase].push_back({probed[(size_t(q.y) * W + q.x) * 4 + 2], px});
                if (last != nullptr) {
                    EXPECT_TRUE(sameColour(px, last, 4))
                        << s.name << " jumps at " << along << ": " << show(px);
                }
                last = px;
            }
        }
    }
    const std::vector<Sample>& plain = samples[0.0f];
    // Where each slot shows purest.
    const auto purest = [&](Rgb c) {
        return *std::min_element(plain.begin(), plain.end(), [&](const Sample& a, const Sample& b) {
            return colourDistance(a.px, c) < colourDistance(b.px, c);
        });
    };
    const Sample blue = purest(kBlue), red = purest(kRed);
    EXPECT_LT(roundGap(blue.x, 0.0f), 0.02f) << "slot 2 at " << blue.x;
    EXPECT_LT(colourDistance(blue.px, kBlue), 12) << show(blue.px);
    EXPECT_LT(std::fabs(red.x - 0.5f), 0.02f) << "slot 0 at " << red.x;
    EXPECT_LT(colourDistance(red.px, kRed), 12) << show(red.px);
    for (float x : {0.25f, 0.75f}) {
        EXPECT_LT(colourDistance(nearestTo(plain, x).px, kGreen), 12) << "slot 1 at " << x;
    }
    int compared = 0;
    for (const Sample& s : plain) {
        // The same place seen the other way round the outline, and drawn with the colour phase.
        const Sample& back = nearestTo(plain, 1.0f - s.x);
        const Sample& later = nearestTo(samples[0.3f], s.x - 0.3f);
        if (roundGap(back.x, 1.0f - s.x) > 0.002f || roundGap(later.x, s.x - 0.3f) > 0.002f) {
            continue; // no sample there: a corner
        }
        EXPECT_TRUE(sameColour(s.px, back.px, 6)) << "not the same way back at " << s.x;
        EXPECT_TRUE(sameColour(later.px, s.px, 6)) << "the colour phase does not move the colours at " << s.x;
        ++compared;
    }
    EXPECT_GT(compared, 1000);
}

} // namespace
} // namespace fx
