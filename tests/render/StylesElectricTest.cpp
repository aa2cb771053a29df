// The electric family ("Electric", "Plasma", "Ice Lightning") drawn for real and read back: the bolts are
// pinned to their lines at mitred corners, and the bolt distance is a true distance.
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

using ElectricStyles = test::scene::StyleScenes;

// At every mitred corner of a rectangle each of the three bolts is pinned to its line, so that the bolts of
// the two sides meet there: whatever the strike, three places on the corners' bisectors are lit by a bolt,
// the same at every corner. (Elsewhere the bolts wander across the bisectors from strike to strike, and a
// branch may cover a bolt now and then.)
TEST_F(ElectricStyles, BoltsArePinnedToTheirLineAtMitredCorners) {
    const Polygon box = rect(30, 30, 250, 190);
    // A bolt's pixel, in pure slots: red from slots 0 and 1, no slot 2 as in the branches, not the core
    // line's slot 1 alone.
    const auto bolt = [](const uint8_t* px) { return px[3] > 127 && px[0] > 60 && px[2] < 40; };
    for (int style : {kStyleElectric, kStylePlasma, kStyleIceLightning}) {
        SCOPED_TRACE(kStyles[style].name);
        Look look = pureLook(style);
        look.thickness = 3.0f;
        look.effectHeight = 120.0f; // the bolts' lines lie beyond the core line
        std::vector<int> litAt(80,
                               0); // per px along the bisectors from the corner: how often a bolt is there
        int looks = 0;
        for (float time : {0.1f, 0.52f, 1.37f, 2.71f, 5.05f, 9.9f}) {
            look.time = time;
            const Picture p = render({box}, look);
            for (P2 corner : box) {
                ++looks;
                for (int t = 0; t < 80; ++t) {
                    const int x = corner.x < 100 ? int(corner.x) + t : int(corner.x) - 1 - t;
                    const int y = corner.y < 100 ? int(corner.y) + t : int(corner.y) - 1 - t;
                    litAt[size_t(t)] += bolt(p.at(x, y)) ? 1 : 0;
                }
            }
        }
        // Where a bolt is at almost every look (a branch may cross one now and then).
        const auto pinnedAt = [&](size_t t) { return litAt[t] * 10 >= looks * 9; };
        int pinned = 0;
        for (size_t t = 0; t < litAt.size(); ++t) {
            pinned += pinnedAt(t) && (t == 0 || !pinnedAt(t - 1)) ? 1 : 0;
        }
        EXPECT_EQ(pinned, 3) << "places on the bisectors lit at every corner and strike";
    }
}

// A body over the outline query and the electricity routines that writes the distance to one bolt (riding
// on the line 12 px inside, 8 px tall, 8 vertices per period), the owning primitive and the depth.
// (The framework declares oCol.)
const char* const kBoltDistanceBody = R"(
void main() {
    FxEdge e;
    if (!fxEdge(e)) {
        discard;
    }
    oCol = vec4(boltD(e, 12.0, 8.0, 1.0, 2.0, 8.0, 1e9), vIdx.x, e.d, 1.0);
}
)";

// The bolt's distance is a distance: between neighbouring pixels it changes by at most their spacing, also
// where a steep bolt comes close from several vertices further along (a glow built on it has no steps), and
// where the pixels belong to the two sides of a mitred corner or lie either side of the ring's seam.
TEST_F(ElectricStyles, BoltDistanceChangesNoFasterThanThePixels) {
    std::string log;
    GlProgram program;
    const std::string fragment = std::string(shaders::EdgeLayout) + shaders::outlineQuery +
                                 shaders::frameFramework + shaders::styleIndex + shaders::stylesElectric +
                                 kBoltDistanceBody;
    ASSERT_TRUE(buildProgram(program, fragment.c_str(), shaders::program::frameVertex, &log)) << log;
    GeometryRequest r;
    r.viewWidth = W;
    r.viewHeight = H;
    r.period = 36.0f; // 4.5 px between vertices
    r.reachInside = 70.0f;
    r.reachOutside = 20.0f;
    refreshGeometry(feed, geo, r, sliceSetOf({rect(20, 20, 260, 200)}, W, H));
    ASSERT_TRUE(target.ensure(W, H, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
    const int32_t viewport[4] = {0, 0, W, H};
    bindOutput(target.framebuffer(), viewport);
    clearTransparent();
    glUseProgram(program.id());
    glUniform2f(program.uniform("uView"), float(W), float(H));
    geo.drawPrimitives(program, 0, 1);
    std::vector<float> px(size_t(W) * H * 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_FLOAT, px.data());
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    program.release();

    auto at = [&](int x, int y) { return &px[(size_t(y) * W + x) * 4]; };
    int compared = 0, across = 0;
    for (int y = 0; y + 1 < H; ++y) {
        for (int x = 0; x + 1 < W; ++x) {
            const float* a = at(x, y);
            for (const float* b : {at(x + 1, y), at(x, y + 1)}) {
                // Both drawn, within 40 px of the bolt.
                if (a[3] == 0.0f || b[3] == 0.0f || std::max(a[0], b[0]) > 40.0f) {
                    continue;
                }
                ++compared;
                across += a[1] != b[1] ? 1 : 0;
                ASSERT_LE(std::fabs(a[0] - b[0]), 1.01f) << "the bolt distance jumps at " << x << "," << y
                                                         << " between primitives " << a[1] << " and " << b[1];
            }
        }
    }
    EXPECT_GT(compared, 5000);
    EXPECT_GT(across, 100);
}

} // namespace
} // namespace fx
