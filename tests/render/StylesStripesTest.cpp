// The stripe family ("Hazard", "Neon Stripes") drawn for real and read back: the stripes keep their screen
// direction on every side.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "look/StyleTable.h"
#include "tests/render/StyleFixtures.h"

namespace fx {
namespace {

using namespace test::scene;

using StripeStyles = test::scene::StyleScenes;

// Inside the band, away from its edge tubes, a pixel has the colour of its neighbour along the screen's
// falling diagonal and of the pixel one stripe period to its right, on every side of an upright, a turned and
// a diamond outline; half the band is in one slot's colour, half in the other's. The band's depths and the
// period are measured on the upright outline.
TEST_F(StripeStyles, HazardStripesRunAt45DegreesOnEverySide) {
    Look look = pureLook(kStyleHazard);
    look.phase = 0.3f;
    const Polygon upright = rect(30, 30, 250, 190);
    const Picture flat = render({upright}, look);
    const std::vector<Span> across = rowsLit(flat, 140, 141, 30, 110, opaque, 0.0f);
    ASSERT_EQ(across.size(), 1u) << "one band";
    const float lo = across[0].from + 0.5f - 30.0f + 2.0f, hi = across[0].to + 0.5f - 30.0f - 2.0f;
    ASSERT_GT(hi - lo, 6.0f);
    int period = 0;
    for (int shift = 3; shift < 60 && period == 0; ++shift) {
        int same = 0, n = 0;
        for (int y = 30 + int(std::ceil(lo)); y < 30 + int(hi); ++y) {
            for (int x = 40; x + shift < 240; ++x, ++n) {
                same += alike(flat.at(x, y), flat.at(x + shift, y), 2) ? 1 : 0;
            }
        }
        period = same >= n * 98 / 100 ? shift : 0;
    }
    ASSERT_GT(period, 0) << "no period";

    const std::vector<Polygon> scenes[] = {
        {upright}, {turned(140, 110, 90, 70, 30)}, {turned(140, 110, 75, 75, 45)}};
    for (const std::vector<Polygon>& scene : scenes) {
        const Picture p = render(scene, look);
        auto inBand = [&](int x, int y) {
            const float d = depthOf({x + 0.5f, y + 0.5f}, scene);
            return d > lo && d < hi;
        };
        int quadrants[4] = {0, 0, 0, 0}, inSlot[2] = {0, 0};
        for (int y = 1; y + 1 < H; ++y) {
            for (int x = 0; x + period < W; ++x) {
                if (!inBand(x, y)) {
                    continue;
                }
                const int slot = slotOf(p.at(x, y));
                inSlot[0] += slot == 0 ? 1 : 0;
                inSlot[1] += slot == 1 ? 1 : 0;
                for (P2 o : {P2{1.0f, -1.0f}, P2{float(period), 0.0f}}) {
                    const int u = x + int(o.x), v = y + int(o.y);
                    if (!inBand(u, v)) {
                        continue;
                    }
                    for (int ch = 0; ch < 4; ++ch) {
                        ASSERT_LE(std::abs(int(p.at(x, y)[ch]) - int(p.at(u, v)[ch])), 2)
                            << "stripes turn at " << x << "," << y;
                    }
                    ++quadrants[(x < W / 2 ? 0 : 1) + (y < H / 2 ? 0 : 2)];
                }
            }
        }
        for (int q : quadrants) {
            EXPECT_GT(q, 100);
        }
        EXPECT_NEAR(double(inSlot[0]) / (inSlot[0] + inSlot[1]), 0.5, 0.08);
    }
}

} // namespace
} // namespace fx
