// The fire family ("Fire", "Inferno", "Rainbow Fire") drawn for real and read back: flames stay between
// their base and their reach, and the two sides' flame colours meet on the corners' bisectors.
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

using FireStyles = test::scene::StyleScenes;

// Without glow, flames and their burning edge start at most 1 px outside the inset line and never reach the
// end of their quads, where they would be cut off flat. "Effect Height" sets how high they rise: the tallest
// rise past half of it, and half as high again for an effect height half as high again.
TEST_F(FireStyles, FireStaysBetweenItsBaseAndItsReach) {
    for (float radius : {0.0f, 10.0f}) {
        // A rounded outline lies within 4.2 px of its polygon.
        const float margin = radius > 0.0f ? 4.5f : 0.75f;
        for (const std::vector<Polygon>& scene : {kRects, std::vector<Polygon>{kL}}) {
            for (int style : {kStyleFire, kStyleInferno, kStyleRainbowFire}) {
                SCOPED_TRACE(std::string(kStyles[style].name) + (radius > 0.0f ? " rounded" : ""));
                Look look;
                look.style = style;
                look.glow = 0.0f;
                look.cornerRadius = radius;
                for (float time : {0.4f, 2.9f, 7.3f}) {
                    look.time = time;
                    const Picture p = render(scene, look);
                    for (int y = 0; y < H; ++y) {
                        for (int x = 0; x < W; ++x) {
                            if (p.alpha(x, y) == 0) {
                                continue;
                            }
                            const float depth = depthOf({x + 0.5f, y + 0.5f}, scene);
                            ASSERT_GE(depth - look.inset, -1.0f - margin)
                                << "flame outside at " << x << "," << y;
                            ASSERT_LT(depth, reach - 1.0f - margin) << "flame cut off at " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
    // How high the flames rise in a rectangle wide enough for all of them.
    const std::vector<Polygon> wide = {rect(10, 10, 270, 210)};
    for (int style : {kStyleFire, kStyleInferno, kStyleRainbowFire}) {
        SCOPED_TRACE(kStyles[style].name);
        float tallest[2] = {0.0f, 0.0f};
        for (int k = 0; k < 2; ++k) {
            Look look;
            look.style = style;
            look.glow = 0.0f;
            look.effectHeight = k == 0 ? 30.0f : 45.0f;
            for (float time : {0.4f, 2.9f, 7.3f}) {
                look.time = time;
                const Picture p = render(wide, look);
                for (int y = 0; y < H; ++y) {
                    for (int x = 0; x < W; ++x) {
                        if (p.alpha(x, y) > 0) {
                            tallest[k] =
                                std::max(tallest[k], depthOf({x + 0.5f, y + 0.5f}, wide) - look.inset);
                        }
                    }
                }
            }
        }
        EXPECT_GT(tallest[0], 0.5f * 30.0f) << "no tall flames";
        EXPECT_NEAR(tallest[1] / tallest[0], 1.5f, 0.2f)
            << "flames of " << tallest[0] << " and " << tallest[1] << " px";
    }
}

// Flames fill deep into a frame and take their colours along the outline: "Rainbow Fire", and "Fire" in the
// "Rainbow" palette, have no seam on the bisector of a mitred corner: the two pixels either side of it (each
// other's mirror image) have nearly the same colour, from the burning edge to deep inside.
TEST_F(FireStyles, FlameColoursMeetOnCornerBisectors) {
    constexpr int S = 220;
    const Polygon square = rect(20, 20, 200, 200);
    const int modes[][2] = {{17, 0}, {2, 3}};
    for (const auto& m : modes) {
        SCOPED_TRACE(std::string(kStyles[m[0]].name) + " in colour mode " + std::to_string(m[1]));
        Look look;
        look.style = m[0];
        look.colorMode = m[1];
        look.effectHeight = 60.0f;
        const Picture p = render({square}, look, S, S);
        double sum = 0.0;
        int pairs = 0;
        for (P2 corner : square) {
            const int sx = corner.x < 100 ? 1 : -1, sy = corner.y < 100 ? 1 : -1;
            for (int t = 2; t < 60; ++t) {
                // The pixel on the bisector t px from the corner, and its neighbours on either side.
                const int dx = int(corner.x) + (sx > 0 ? t : -t - 1),
                          dy = int(corner.y) + (sy > 0 ? t : -t - 1);
                const uint8_t* a = p.at(dx + sx, dy);
                const uint8_t* b = p.at(dx, dy + sy);
                if (a[3] < 128 && b[3] < 128) {
                    continue;
                }
                int worst = 0;
                for (int c = 0; c < 3; ++c) {
                    worst = std::max(worst, std::abs(int(a[c]) - int(b[c])));
                }
                sum += worst;
                ++pairs;
            }
        }
        ASSERT_GT(pairs, 100);
        EXPECT_LT(sum / pairs, 10.0) << "colours jump across the bisectors";
    }
}

} // namespace
} // namespace fx
