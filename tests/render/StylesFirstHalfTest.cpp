// The styles from "Dashed Neon" to "Gradient Brackets" and the electricity, fire and stripe families (which
// also draw "Ice Lightning", "Rainbow Fire" and "Neon Stripes"), drawn by the frame program under a real
// context and read back: every style draws its own look, the same for the same time, moving where it moves;
// flames stay between their base and their reach; hazard stripes keep their screen direction; bolts meet at
// mitred corners; dashes, brackets and corner shapes have the sizes and places their looks give them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/GeometryRequest.h"
#include "look/FramePlan.h"
#include "look/StyleTable.h"
#include "render/FramePass.h"
#include "render/GlDraw.h"
#include "render/OutlineGeometryGl.h"
#include "shaders/Embedded.h"
#include "tests/render/FrameDrawing.h"
#include "tests/render/GlTestContext.h"
#include "tests/render/PictureRuns.h"

namespace fx {
namespace {

struct P2 {
    float x, y;
};
using Polygon = std::vector<P2>;

struct Pixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
    int alpha(int x, int y) const { return at(x, y)[3]; }
};

bool premultiplied(const Pixels& p) {
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        if (std::max({p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]}) > p.rgba[i + 3]) {
            return false;
        }
    }
    return true;
}

int countAlphaAbove(const Pixels& p, int level) {
    int n = 0;
    for (size_t i = 3; i < p.rgba.size(); i += 4) {
        n += p.rgba[i] > level ? 1 : 0;
    }
    return n;
}

bool alike(const uint8_t* a, const uint8_t* b, int tolerance) {
    for (int c = 0; c < 4; ++c) {
        if (std::abs(int(a[c]) - int(b[c])) > tolerance) {
            return false;
        }
    }
    return true;
}

int countDifferent(const Pixels& a, const Pixels& b, int tolerance) {
    int n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        n += alike(&a.rgba[i], &b.rgba[i], tolerance) ? 0 : 1;
    }
    return n;
}

using test::slotOf;
using test::Span;

// The rows from y0 to y1 (exclusive) in which more than `share` of the pixels from x0 to x1 (exclusive) are
// lit, as runs of y.
template <typename Lit>
std::vector<Span> rowsLit(const Pixels& p, int x0, int x1, int y0, int y1, Lit lit, float share) {
    const auto rowLit = [&](int i) {
        int on = 0;
        for (int x = x0; x < x1; ++x) {
            on += lit(p.at(x, y0 + i)) ? 1 : 0;
        }
        return float(on) > share * float(x1 - x0);
    };
    return test::runsOf(y1 - y0, rowLit, float(y0));
}

// The lit runs of x from x0 to x1 (exclusive) in row y.
template <typename Lit> std::vector<Span> runsInRow(const Pixels& p, int y, int x0, int x1, Lit lit) {
    return test::runsOf(
        x1 - x0, [&](int i) { return lit(p.at(x0 + i, y)); }, float(x0));
}

bool opaque(const uint8_t* px) {
    return px[3] > 127;
}

Polygon rect(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A rectangle of half size (hx, hy) turned by `degrees` about its centre.
Polygon turned(float cx, float cy, float hx, float hy, float degrees) {
    const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    Polygon poly;
    for (P2 q : rect(-hx, -hy, hx, hy)) {
        poly.push_back({cx + q.x * c - q.y * s, cy + q.x * s + q.y * c});
    }
    return poly;
}

float segmentDistance(P2 p, P2 a, P2 b) {
    const float bx = b.x - a.x, by = b.y - a.y;
    const float l2 = std::max(bx * bx + by * by, 1e-8f);
    const float t = std::clamp(((p.x - a.x) * bx + (p.y - a.y) * by) / l2, 0.0f, 1.0f);
    return std::hypot(p.x - a.x - bx * t, p.y - a.y - by * t);
}

// Signed distance to the nearest polygon's outline: positive inside a polygon.
float depthOf(P2 p, const std::vector<Polygon>& polys) {
    float best = 1e9f;
    bool inside = false;
    for (const Polygon& poly : polys) {
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            best = std::min(best, segmentDistance(p, poly[j], poly[i]));
            const P2 a = poly[j], b = poly[i];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x)) {
                inside = !inside;
            }
        }
    }
    return inside ? best : -best;
}

// What a test sets: the parameters the styles read, in parameter units and px.
struct Look {
    int style = 0;
    int colorMode = 0;
    float size = 10.0f;
    float thickness = 1.0f;
    float inset = 6.0f;
    float cornerSize = 30.0f;
    float effectHeight = 40.0f;
    float energy = 1.0f;
    float detail = 1.0f;
    float phase = 0.25f;
    float time = 1.0f;
    float colorPhase = 0.0f;
    float glow = 1.0f;
    float glowSize = 6.0f;
    float hotCore = 0.5f;
    float cornerRadius = 0.0f;
    bool pureSlots = false; // red, green and blue in the slots instead of the style's own colours
};

// A look without glow, with red, green and blue in the slots and no hot core: each part of the style shows
// in the colour of its slot.
Look pureLook(int style) {
    Look look;
    look.style = style;
    look.glow = 0.0f;
    look.hotCore = 0.0f;
    look.pureSlots = true;
    return look;
}

// The L of a show's stage, with every corner rounded by the look's "Corner Radius": five convex corners and
// a concave one.
const Polygon kL = {{30, 30}, {250, 30}, {250, 110}, {130, 110}, {130, 190}, {30, 190}};

class StylesFirstHalf : public test::FrameTest {
protected:
    static constexpr int W = 280, H = 220;

    // Draws the polygons (view px, y up) in a look as the plugin does: the style's row of the table sets the
    // period and reaches of the geometry and the colour slots of the program.
    Pixels render(const std::vector<Polygon>& polys, const Look& look, int w = W, int h = H) {
        auto set = std::make_shared<SliceSet>();
        for (const Polygon& poly : polys) {
            Slice s;
            s.name = "s";
            s.screen = 1;
            for (const P2& q : poly) {
                s.points.push_back(q.x);
                s.points.push_back(float(h) - q.y);
            }
            set->slices.push_back(s);
        }
        set->compWidth = float(w);
        set->compHeight = float(h);
        set->version = ++version; // a new set: the geometry rebuilds
        const StyleInfo& style = kStyles[look.style];
        GeometryRequest r;
        r.viewWidth = w;
        r.viewHeight = h;
        StyleShapeValues shape;
        shape.size = look.size;
        shape.thickness = look.thickness;
        shape.inset = look.inset;
        shape.cornerSize = look.cornerSize;
        shape.effectHeight = look.effectHeight;
        shape.detail = look.detail;
        shape.energy = look.energy;
        shape.glow = look.glow;
        shape.glowSize = look.glowSize;
        shape.cornerRadius = look.cornerRadius;
        applyStyleShape(r, style.reach, shape);
        refreshGeometry(feed, geo, r, set);
        EXPECT_FALSE(geo.tables().units().primitives.empty());
        reach = r.reachInside;

        const Rgba a = {0.0f, 0.9f, 1.0f, 1.0f}, b = {1.0f, 0.17f, 0.84f, 1.0f};
        ColorSlots slots = colorSlotsOf(style, look.colorMode, a, b);
        if (look.pureSlots) {
            const float pure[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            std::copy(&pure[0][0], &pure[0][0] + 9, &slots.rgb[0][0]);
        }
        const float reach = look.glow > 0.001f ? look.glowSize : 0.0f;
        const FrameUniforms u = test::frameUniformsOf(
            {{float(look.style), float(look.colorMode), float(slots.gradientKind), look.hotCore},
             {look.size, look.thickness, look.inset, look.cornerSize},
             {look.effectHeight, look.energy, 0.0f, 0.0f},
             {look.phase, look.time, 0.0f, look.colorPhase},
             {look.glow, std::max(0.7f * reach, 0.5f), 1.0f, 1.0f}},
            slots.rgb, w, h);

        Pixels p;
        p.w = w;
        p.h = h;
        p.rgba = test::drawFrameAndRead(frame, geo, target, u, w, h);
        return p;
    }

    int32_t version = 0;
    float reach = 0; // how far inside the outline the last picture's quads reach, px
};

// The sample mapping: a rectangle and a turned rectangle; and the rounded L on its own.
const std::vector<Polygon> kRects = {rect(20, 20, 130, 200), turned(205, 110, 45, 70, 20)};

struct StyleCase {
    int style;
    bool movesWithPhase; // the march phase moves its pattern
    bool movesWithTime;  // the effect time re-strikes or re-burns it
};

const StyleCase kStyleCases[] = {
    {0, true, false},   {1, false, true},   {2, false, true},  {3, false, true},   {4, false, true},
    {5, false, false},  {6, false, false},  {7, false, false}, {8, false, false},  {9, true, false},
    {10, false, false}, {11, false, false}, {12, true, false}, {13, false, false}, {16, false, true},
    {17, false, true},  {26, true, false},
};

// On the sample mapping and on the rounded L every style draws something of its own (not the fallback
// look), the same again for the same effect time and phase; the march phase moves only the styles with a
// pattern that travels, the effect time only the bolts and the flames.
TEST_F(StylesFirstHalf, EveryStyleDrawsItsOwnLookTheSameForTheSameTime) {
    for (float radius : {0.0f, 12.0f}) {
        const std::vector<Polygon> scene = radius > 0.0f ? std::vector<Polygon>{kL} : kRects;
        Look hud;
        hud.style = 27;
        hud.cornerRadius = radius;
        const Pixels cyberHud = render(scene, hud);
        for (const StyleCase& c : kStyleCases) {
            SCOPED_TRACE(std::string(kStyles[c.style].name) + (radius > 0.0f ? " on the rounded L" : ""));
            Look look;
            look.style = c.style;
            look.cornerRadius = radius;
            const Pixels first = render(scene, look);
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
TEST_F(StylesFirstHalf, EveryColourModePaintsFromTheSlots) {
    for (const StyleCase& c : kStyleCases) {
        SCOPED_TRACE(kStyles[c.style].name);
        for (int mode = 0; mode <= 9; ++mode) {
            Look look;
            look.style = c.style;
            look.colorMode = mode;
            look.hotCore = 0.0f;
            const Pixels p = render(kRects, look);
            EXPECT_GT(countAlphaAbove(p, 200), 400) << "mode " << mode;
            EXPECT_TRUE(premultiplied(p)) << "mode " << mode;
            if (mode != 9 || c.style == 3) {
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
    look.style = 17;
    const Pixels p = render(kRects, look);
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

// Without glow, flames and their burning edge start at most 1 px outside the inset line and never reach the
// end of their quads, where they would be cut off flat. "Effect Height" sets how high they rise: the tallest
// rise past half of it, and half as high again for an effect height half as high again.
TEST_F(StylesFirstHalf, FireStaysBetweenItsBaseAndItsReach) {
    for (float radius : {0.0f, 10.0f}) {
        // A rounded outline lies within 4.2 px of its polygon.
        const float margin = radius > 0.0f ? 4.5f : 0.75f;
        for (const std::vector<Polygon>& scene : {kRects, std::vector<Polygon>{kL}}) {
            for (int style : {2, 3, 17}) {
                SCOPED_TRACE(std::string(kStyles[style].name) + (radius > 0.0f ? " rounded" : ""));
                Look look;
                look.style = style;
                look.glow = 0.0f;
                look.cornerRadius = radius;
                for (float time : {0.4f, 2.9f, 7.3f}) {
                    look.time = time;
                    const Pixels p = render(scene, look);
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
    for (int style : {2, 3, 17}) {
        SCOPED_TRACE(kStyles[style].name);
        float tallest[2] = {0.0f, 0.0f};
        for (int k = 0; k < 2; ++k) {
            Look look;
            look.style = style;
            look.glow = 0.0f;
            look.effectHeight = k == 0 ? 30.0f : 45.0f;
            for (float time : {0.4f, 2.9f, 7.3f}) {
                look.time = time;
                const Pixels p = render(wide, look);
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
TEST_F(StylesFirstHalf, FlameColoursMeetOnCornerBisectors) {
    constexpr int S = 220;
    const Polygon square = rect(20, 20, 200, 200);
    const int modes[][2] = {{17, 0}, {2, 3}};
    for (const auto& m : modes) {
        SCOPED_TRACE(std::string(kStyles[m[0]].name) + " in colour mode " + std::to_string(m[1]));
        Look look;
        look.style = m[0];
        look.colorMode = m[1];
        look.effectHeight = 60.0f;
        const Pixels p = render({square}, look, S, S);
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

// Inside the band, away from its edge tubes, a pixel has the colour of its neighbour along the screen's
// falling diagonal and of the pixel one stripe period to its right, on every side of an upright, a turned and
// a diamond outline; half the band is in one slot's colour, half in the other's. The band's depths and the
// period are measured on the upright outline.
TEST_F(StylesFirstHalf, HazardStripesRunAt45DegreesOnEverySide) {
    Look look = pureLook(9);
    look.phase = 0.3f;
    const Polygon upright = rect(30, 30, 250, 190);
    const Pixels flat = render({upright}, look);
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
        const Pixels p = render(scene, look);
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

// At every mitred corner of a rectangle each of the three bolts is pinned to its line, so that the bolts of
// the two sides meet there: whatever the strike, three places on the corners' bisectors are lit by a bolt,
// the same at every corner. (Elsewhere the bolts wander across the bisectors from strike to strike, and a
// branch may cover a bolt now and then.)
TEST_F(StylesFirstHalf, BoltsArePinnedToTheirLineAtMitredCorners) {
    const Polygon box = rect(30, 30, 250, 190);
    // A bolt's pixel, in pure slots: red from slots 0 and 1, no slot 2 as in the branches, not the core
    // line's slot 1 alone.
    const auto bolt = [](const uint8_t* px) { return px[3] > 127 && px[0] > 60 && px[2] < 40; };
    for (int style : {1, 4, 16}) {
        SCOPED_TRACE(kStyles[style].name);
        Look look = pureLook(style);
        look.thickness = 3.0f;
        look.effectHeight = 120.0f; // the bolts' lines lie beyond the core line
        std::vector<int> litAt(80,
                               0); // per px along the bisectors from the corner: how often a bolt is there
        int looks = 0;
        for (float time : {0.1f, 0.52f, 1.37f, 2.71f, 5.05f, 9.9f}) {
            look.time = time;
            const Pixels p = render({box}, look);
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
TEST_F(StylesFirstHalf, BoltDistanceChangesNoFasterThanThePixels) {
    std::string log;
    GlProgram program;
    const std::string fragment = std::string(shaders::EdgeLayout) + shaders::outlineQuery +
                                 shaders::frameFramework + shaders::electricity + kBoltDistanceBody;
    ASSERT_TRUE(buildProgram(program, fragment.c_str(), shaders::program::frameVertex, &log)) << log;
    auto set = std::make_shared<SliceSet>();
    Slice slice;
    slice.name = "s";
    slice.screen = 1;
    for (P2 q : rect(20, 20, 260, 200)) {
        slice.points.push_back(q.x);
        slice.points.push_back(float(H) - q.y);
    }
    set->slices.push_back(slice);
    set->compWidth = float(W);
    set->compHeight = float(H);
    set->version = ++version;
    GeometryRequest r;
    r.viewWidth = W;
    r.viewHeight = H;
    r.period = 36.0f; // 4.5 px between vertices
    r.reachInside = 70.0f;
    r.reachOutside = 20.0f;
    refreshGeometry(feed, geo, r, set);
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

// On a long side each dash with its round caps covers the same share of a period at thin and at thick
// tubes: more than a third of it, with a gap to the next.
TEST_F(StylesFirstHalf, DashesCoverTheirShareOfAPeriod) {
    std::vector<double> shares;
    for (float thickness : {0.5f, 1.0f, 3.0f}) {
        Look look;
        look.style = 0;
        look.glow = 0.0f;
        look.thickness = thickness;
        const Pixels p = render({rect(20, 20, 260, 200)}, look);
        // The bottom side's main line: its middle row is the one lit most.
        int most = 0;
        for (int y = 20; y < 60; ++y) {
            int lit = 0;
            for (int x = 60; x < 220; ++x) {
                lit += p.alpha(x, y) > 127 ? 1 : 0;
            }
            most = std::max(most, lit);
        }
        shares.push_back(double(most) / 160.0);
    }
    for (size_t i = 0; i < shares.size(); ++i) {
        EXPECT_NEAR(shares[i], shares[0], 0.05) << "thickness " << i;
        EXPECT_GT(shares[i], 0.35) << "thickness " << i;
        EXPECT_LT(shares[i], 0.9) << "thickness " << i;
    }
}

// Styles that draw corner marks draw the same at all four corners of a square: the picture turned by a
// quarter about the square's centre is the same picture.
TEST_F(StylesFirstHalf, CornerStylesAreTheSameAtAllFourCorners) {
    constexpr int S = 200;
    const Polygon square = rect(20, 20, 180, 180);
    for (int style : {5, 6, 7, 8, 10, 11, 13}) {
        SCOPED_TRACE(kStyles[style].name);
        Look look;
        look.style = style;
        // "Twin Line" and "Gradient Brackets" change colour along the outline: in "White" only their shapes
        // count.
        look.colorMode = style == 6 || style == 13 ? 9 : 0;
        const Pixels p = render({square}, look, S, S);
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

// "Neon Corners" thickens the main line with accents in slot 1 near the corners only, the longer the larger
// "Corner Size" is. "Brackets" cut a gap into the main line near every corner, further from it the larger
// "Corner Size" is, and draw inner brackets in slot 1 near corners only.
TEST_F(StylesFirstHalf, CornerAccentsLieNearCorners) {
    const Polygon box = rect(20, 20, 260, 200);
    const auto red = [](const uint8_t* px) { return slotOf(px) == 0; };
    const auto green = [](const uint8_t* px) { return slotOf(px) == 1; };
    // The bottom side's main line: the rows lit red all along its middle.
    const auto mainRow = [&](const Pixels& p) {
        const std::vector<Span> rows = rowsLit(p, 100, 180, 20, 60, red, 0.95f);
        EXPECT_FALSE(rows.empty()) << "no main line";
        return rows.empty() ? 0 : int(rows[0].mid());
    };
    Look look = pureLook(5);
    int accentEnd = 0, gapAt = 0, bracketEnd = 0;
    for (float cornerSize : {30.0f, 45.0f}) {
        SCOPED_TRACE("Corner Size " + std::to_string(cornerSize));
        look.cornerSize = cornerSize;
        look.style = 5;
        const Pixels corners = render({box}, look);
        const int row = mainRow(corners);
        const std::vector<Span> accents = runsInRow(corners, row, 20, 140, green);
        ASSERT_EQ(accents.size(), 1u) << "one accent from the corner";
        EXPECT_GT(int(accents[0].to), accentEnd + 5) << "the accent does not grow";
        accentEnd = int(accents[0].to);
        EXPECT_TRUE(rowsLit(corners, 100, 180, 20, 80, green, 0.0f).empty()) << "an accent in the middle";

        look.style = 7;
        const Pixels brackets = render({box}, look);
        const std::vector<Span> line = runsInRow(brackets, mainRow(brackets), 20, 140, red);
        ASSERT_GE(line.size(), 2u) << "no gap";
        EXPECT_GT(line[1].from, line[0].to + 2) << "no gap";
        EXPECT_GT(int(line[0].to), gapAt + 5) << "the gap does not move off";
        EXPECT_GE(line.back().to, 139) << "the main line does not run on to the middle";
        gapAt = int(line[0].to);
        const std::vector<Span> inner = rowsLit(brackets, 20, 80, 20, 80, green, 0.15f);
        ASSERT_FALSE(inner.empty()) << "no inner bracket";
        const std::vector<Span> arm = runsInRow(brackets, int(inner[0].from), 20, 140, green);
        ASSERT_FALSE(arm.empty());
        EXPECT_GT(int(arm[0].to), bracketEnd + 3) << "the inner bracket does not grow";
        bracketEnd = int(arm[0].to);
        EXPECT_TRUE(rowsLit(brackets, 100, 180, 20, 80, green, 0.0f).empty())
            << "an inner bracket in the middle";
    }
}

// "HUD Notch" puts a small square in slot 2 and "Tech" a dot in slot 1 into every mitred convex corner;
// corner arcs get none.
TEST_F(StylesFirstHalf, CornerShapesOnlyInMitredConvexCorners) {
    const Polygon box = rect(20, 20, 260, 200);
    Look look = pureLook(8);
    for (const auto& [style, slot] : {std::pair<int, int>{8, 2}, {10, 1}}) {
        SCOPED_TRACE(kStyles[style].name);
        look.style = style;
        look.cornerRadius = 0.0f;
        const Pixels sharp = render({box}, look);
        look.cornerRadius = 60.0f;
        const Pixels rounded = render({box}, look);
        for (P2 corner : box) {
            int marked[2] = {0, 0};
            for (int t = 0; t < 40; ++t) {
                for (int u = 0; u < 40; ++u) {
                    const int x = corner.x < 100 ? int(corner.x) + t : int(corner.x) - 1 - t;
                    const int y = corner.y < 100 ? int(corner.y) + u : int(corner.y) - 1 - u;
                    marked[0] += slotOf(sharp.at(x, y)) == slot ? 1 : 0;
                    marked[1] += slotOf(rounded.at(x, y)) == slot ? 1 : 0;
                }
            }
            EXPECT_GT(marked[0], 4) << "no mark at " << corner.x << "," << corner.y;
            EXPECT_EQ(marked[1], 0) << "a mark in a rounded corner at " << corner.x << "," << corner.y;
        }
    }
}

// "Circuit" traces in slot 1 keep their lengths as they travel with the march phase: two periods of march
// phase later the bottom side shows the same traces, each as long as before, moved along the outline.
TEST_F(StylesFirstHalf, CircuitTracesTravelWithTheMarchPhase) {
    Look look = pureLook(12);
    look.phase = 0.2f;
    const Polygon box = rect(20, 20, 260, 140);
    // The traces with their pads on the bottom side, between its main line and the inner brackets: where
    // each is along the side, and how far inwards it reaches.
    const auto traces = [](const Pixels& p) {
        const auto trace = [](const uint8_t* px) { return slotOf(px) == 1; };
        std::vector<std::pair<float, int>> found;
        for (const Span& run : runsInRow(p, 30, 40, 240, trace)) { // a row just inside the main line
            int reach = 30;
            for (int y = 30; y < 75; ++y) {
                for (int x = int(run.from) - 6; x <= int(run.to) + 6; ++x) {
                    reach = trace(p.at(x, y)) ? y : reach;
                }
            }
            found.push_back({run.mid(), reach});
        }
        return found;
    };
    const auto before = traces(render({box}, look));
    look.phase += 2.0f;
    const auto after = traces(render({box}, look));
    ASSERT_GE(before.size(), 3u) << "no traces";
    std::set<int> lengths;
    for (const auto& [at, reach] : before) {
        lengths.insert(reach);
    }
    EXPECT_GE(lengths.size(), 2u) << "traces of every number look alike";
    // The traces that reappear the same a common distance along.
    int matched = 0;
    for (const auto& [from, unused] : before) {
        const float shift = after[0].first - from;
        if (std::fabs(shift) < 2.0f) {
            continue;
        }
        int alike = 0;
        for (const auto& [at, reach] : after) {
            for (const auto& [was, wasReach] : before) {
                alike += std::fabs(at - was - shift) <= 1.5f && std::abs(reach - wasReach) <= 1 ? 1 : 0;
            }
        }
        matched = std::max(matched, alike);
    }
    EXPECT_GE(matched, int(std::min(before.size(), after.size())) - 1) << "the traces do not travel alike";
}

} // namespace
} // namespace fx
