// What every style shares, drawn for real and read back: each draws its own look, the same for the same
// time, moving only with what moves it; each paints from the colour slots in every colour mode; the corner
// styles draw every corner alike and as its own mirror image; no two styles draw the same picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "look/StyleTable.h"
#include "tests/render/StyleFixtures.h"

namespace fx {
namespace {

using namespace test::scene;
using namespace test::rectangle;

using EveryStyle = test::scene::StyleScenes;
using EveryStyleOnTheRectangle = test::rectangle::StyleRectangle;

struct StyleCase {
    int style;
    bool movesWithPhase; // the march phase moves its pattern
    bool movesWithTime;  // the effect time re-strikes or re-burns it
};

const StyleCase kStyleCases[] = {
    {kStyleDashedNeon, true, false},   {kStyleElectric, false, true},
    {kStyleFire, false, true},         {kStyleInferno, false, true},
    {kStylePlasma, false, true},       {kStyleNeonCorners, false, false},
    {kStyleTwinLine, false, false},    {kStyleBrackets, false, false},
    {kStyleHudNotch, false, false},    {kStyleHazard, true, false},
    {kStyleTech, false, false},        {kStyleChamferDouble, false, false},
    {kStyleCircuit, true, false},      {kStyleGradientBrackets, false, false},
    {kStyleIceLightning, false, true}, {kStyleRainbowFire, false, true},
    {kStyleNeonStripes, true, false},
};

// On the sample mapping and on the rounded L every style draws something of its own (not the fallback
// look), the same again for the same effect time and phase; the march phase moves only the styles with a
// pattern that travels, the effect time only the bolts and the flames.
TEST_F(EveryStyle, EveryStyleDrawsItsOwnLookTheSameForTheSameTime) {
    for (float radius : {0.0f, 12.0f}) {
        const std::vector<Polygon> scene = radius > 0.0f ? std::vector<Polygon>{kL} : kRects;
        Look hud;
        hud.style = kStyleCyberHud;
        hud.cornerRadius = radius;
        const Picture cyberHud = render(scene, hud);
        for (const StyleCase& c : kStyleCases) {
            SCOPED_TRACE(std::string(kStyles[c.style].name) + (radius > 0.0f ? " on the rounded L" : ""));
            Look look;
            look.style = c.style;
            look.cornerRadius = radius;
            const Picture first = render(scene, look);
            EXPECT_GT(countAlphaAbove(first, 200), 400) << "next to nothing drawn";
            EXPECT_TRUE(premultiplied(first));
            EXPECT_EQ(countDifferent(first, render(scene, look), 0), 0) << "not the same for the same time";
            EXPECT_GT(countDifferent(first, cyberHud, 8), 400) << "draws the fallback look";

            Look later = look;
            later.phase += 0.37f;
            const int byPhase = countDifferent(first, render(scene, later), 8);
            if (c.movesWithPhase) {
                EXPECT_GT(byPhase, 100) << "does not march";
            } else {
                EXPECT_EQ(byPhase, 0) << "moves with the march phase";
            }
            later = look;
            later.time += 0.37f;
            const int byTime = countDifferent(first, render(scene, later), 8);
            if (c.movesWithTime) {
                EXPECT_GT(byTime, 100) << "still at another effect time";
            } else {
                EXPECT_EQ(byTime, 0) << "moves with the effect time";
            }
        }
    }
}

// Every style paints from the three slots: in the "White" colour mode without a hot core every pixel is grey,
// and in every other mode the look stays a valid picture. "Rainbow Fire" follows the hue in its own colours.
TEST_F(EveryStyle, EveryColourModePaintsFromTheSlots) {
    for (const StyleCase& c : kStyleCases) {
        SCOPED_TRACE(kStyles[c.style].name);
        for (int mode = 0; mode <= 9; ++mode) {
            Look look;
            look.style = c.style;
            look.colorMode = mode;
            look.hotCore = 0.0f;
            const Picture p = render(kRects, look);
            EXPECT_GT(countAlphaAbove(p, 200), 400) << "mode " << mode;
            EXPECT_TRUE(premultiplied(p)) << "mode " << mode;
            if (mode != 9 || c.style == kStyleInferno) {
                continue; // the inner layer of "Inferno" burns to a fixed pale yellow
            }
            for (size_t i = 0; i < p.rgba.size(); i += 4) {
                const int r = p.rgba[i], g = p.rgba[i + 1], b = p.rgba[i + 2];
                ASSERT_LE(std::max({r, g, b}) - std::min({r, g, b}), 2)
                    << "a colour in \"White\" at pixel " << i / 4;
            }
        }
    }
    // "Rainbow Fire" in its own colours: red-, green- and blue-dominated flames around the outline.
    Look look;
    look.style = kStyleRainbowFire;
    const Picture p = render(kRects, look);
    int dominant[3] = {0, 0, 0};
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        const uint8_t* px = &p.rgba[i];
        if (px[3] > 200) {
            const int top = int(std::max_element(px, px + 3) - px);
            if (px[top] > px[(top + 1) % 3] + 60 && px[top] > px[(top + 2) % 3] + 60) {
                ++dominant[top];
            }
        }
    }
    EXPECT_GT(dominant[0], 50);
    EXPECT_GT(dominant[1], 50);
    EXPECT_GT(dominant[2], 50);
}

// Styles that draw corner marks draw the same at all four corners of a square: the picture turned by a
// quarter about the square's centre is the same picture.
TEST_F(EveryStyle, CornerStylesAreTheSameAtAllFourCorners) {
    constexpr int S = 200;
    const Polygon square = rect(20, 20, 180, 180);
    for (int style : {kStyleNeonCorners, kStyleTwinLine, kStyleBrackets, kStyleHudNotch, kStyleTech,
                      kStyleChamferDouble, kStyleGradientBrackets}) {
        SCOPED_TRACE(kStyles[style].name);
        Look look;
        look.style = style;
        // "Twin Line" and "Gradient Brackets" change colour along the outline: in "White" only their shapes
        // count.
        look.colorMode = style == kStyleTwinLine || style == kStyleGradientBrackets ? 9 : 0;
        const Picture p = render({square}, look, S, S);
        EXPECT_GT(countAlphaAbove(p, 200), 400);
        int off = 0;
        for (int y = 0; y < S; ++y) {
            for (int x = 0; x < S; ++x) {
                // (x, y) turned by a quarter about (100, 100).
                const uint8_t* a = p.at(x, y);
                const uint8_t* b = p.at(S - 1 - y, x);
                for (int c = 0; c < 4; ++c) {
                    if (std::abs(int(a[c]) - int(b[c])) > 3) {
                        ++off;
                        break;
                    }
                }
            }
        }
        EXPECT_LE(off, 8) << off << " pixels differ from the turned picture";
    }
}

// Every corner style draws each corner of the rectangle as its own mirror image across the corner's
// bisector, at every "Corner Size".
TEST_F(EveryStyleOnTheRectangle, CornerStylesAreMirroredAcrossEachBisector) {
    scene(40.0f);
    for (int style : {kStyleCyberCorners, kStyleOctagon, kStyleTarget, kStylePinkCorners, kStyleCyberHud}) {
        for (float cornerSize : {0.0f, 30.0f, 45.0f}) {
            SCOPED_TRACE(std::string(kStyles[style].name) + ", Corner Size " + std::to_string(cornerSize));
            const Pixels img = draw(cornerLook(style, cornerSize));
            int lit = 0, off = 0;
            for (const Side& s : kSides) {
                for (float a = 0.5f; a < 60; a += 1) {
                    for (float d = 0.5f; d < a; d += 1) {
                        const uint8_t* mine = img.at(s, a, d);
                        lit += mine[3] > 0 ? 1 : 0;
                        off += sameColour(mine, img.at(s, d, a), 6) ? 0 : 1;
                    }
                }
            }
            EXPECT_GT(lit, 40);
            EXPECT_LE(off, 4);
        }
    }
}

// Every style draws its own picture: the same three slot colours for all, each style's own period and
// gradient kind, the glow on, on the rectangle and on a rounded L. All are valid premultiplied pictures.
TEST_F(EveryStyleOnTheRectangle, NoTwoStylesDrawTheSamePicture) {
    std::vector<int> styles(kStyleCount);
    std::iota(styles.begin(), styles.end(), 0);
    const std::vector<std::array<float, 2>> ell = {{40, 40},   {440, 40},  {440, 200},
                                                   {240, 200}, {240, 360}, {40, 360}};
    for (float radius : {0.0f, 40.0f}) {
        std::vector<Pixels> pictures;
        for (int style : styles) {
            const StyleInfo& row = kStyles[style];
            scene(std::max(2.0f, row.reach.period > 0 ? row.reach.period * 10.0f : 36.0f), radius,
                  radius > 0 ? ell : std::vector<std::array<float, 2>>{});
            FrameUniforms u = look(style);
            u.style[2] = float(row.gradientKind);
            u.style[3] = 0.5f;
            u.output[0] = 1;
            u.output[1] = 7;
            u.motion[0] = 0.3f;
            u.motion[1] = 1.3f;
            pictures.push_back(draw(u));
            const Pixels& p = pictures.back();
            int drawn = 0;
            for (size_t k = 0; k < p.rgba.size(); k += 4) {
                ASSERT_LE(std::max({p.rgba[k], p.rgba[k + 1], p.rgba[k + 2]}), p.rgba[k + 3]) << row.name;
                drawn += p.rgba[k + 3] > 0 ? 1 : 0;
            }
            EXPECT_GT(drawn, 5000) << row.name;
        }
        for (size_t a = 0; a < pictures.size(); ++a) {
            for (size_t b = a + 1; b < pictures.size(); ++b) {
                int differ = 0;
                for (size_t k = 0; k < pictures[a].rgba.size(); k += 4) {
                    for (int c = 0; c < 4; ++c) {
                        if (std::abs(pictures[a].rgba[k + c] - pictures[b].rgba[k + c]) > 16) {
                            ++differ;
                            break;
                        }
                    }
                }
                EXPECT_GT(differ, 2000) << kStyles[styles[a]].name << " and " << kStyles[styles[b]].name
                                        << " with corner radius " << radius;
            }
        }
    }
}

} // namespace
} // namespace fx
