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
#include "render/OutlineGeometryGl.h"
#include "render/FramePass.h"
#include "render/GlDraw.h"
#include "render/StyleTable.h"
#include "shaders/Embedded.h"
#include "shell/FrameRecords.h"
#include "tests/render/FrameDrawing.h"
#include "tests/render/GlTestContext.h"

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

int countDifferent(const Pixels& a, const Pixels& b, int tolerance) {
    int n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        for (int c = 0; c < 4; ++c) {
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance) {
                ++n;
                break;
            }
        }
    }
    return n;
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
};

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
        applyStyleShape(r, {style.periodFactor, style.sizeReach, style.effectReach, style.cornerReach},
                        shape);
        geo.refresh(r, set);
        EXPECT_FALSE(geo.tables().units().primitives.empty());

        const Rgba a = {0.0f, 0.9f, 1.0f, 1.0f}, b = {1.0f, 0.17f, 0.84f, 1.0f};
        const ColorSlots slots = colorSlotsOf(style, look.colorMode, a, b);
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

// Without glow, flames and their burning edge lie between 1 px outside the inset line and 1.25 flame heights
// inside it; they do reach well above half a flame height somewhere.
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
                const float hf =
                    look.effectHeight * (0.75f + 0.35f * look.energy) * (style == 3 ? 1.25f : 1.0f);
                for (float time : {0.4f, 2.9f, 7.3f}) {
                    look.time = time;
                    const Pixels p = render(scene, look);
                    int high = 0;
                    for (int y = 0; y < H; ++y) {
                        for (int x = 0; x < W; ++x) {
                            if (p.alpha(x, y) == 0) {
                                continue;
                            }
                            const float depth = depthOf({x + 0.5f, y + 0.5f}, scene) - look.inset;
                            ASSERT_GE(depth, -1.0f - margin) << "flame outside at " << x << "," << y;
                            ASSERT_LE(depth, 1.25f * hf + margin) << "flame too high at " << x << "," << y;
                            high += depth > 0.6f * hf ? 1 : 0;
                        }
                    }
                    EXPECT_GT(high, 20) << "no tall flames at " << time;
                }
            }
        }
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
// a diamond outline; about half the band is the bright stripe colour.
TEST_F(StylesFirstHalf, HazardStripesRunAt45DegreesOnEverySide) {
    const std::vector<Polygon> scenes[] = {
        {rect(30, 30, 250, 190)}, {turned(140, 110, 90, 70, 30)}, {turned(140, 110, 75, 75, 45)}};
    for (const std::vector<Polygon>& scene : scenes) {
        Look look;
        look.style = 9;
        look.glow = 0.0f;
        look.phase = 0.3f;
        const Pixels p = render(scene, look);
        const float wb = 0.9f * look.size * look.thickness, period = 1.6f * look.size;
        auto inBand = [&](int x, int y) {
            const float d = depthOf({x + 0.5f, y + 0.5f}, scene) - look.inset;
            return d > 1.5f && d < 2.0f * wb - 1.5f;
        };
        int quadrants[4] = {0, 0, 0, 0}, bright = 0, band = 0;
        for (int y = 1; y + 1 < H; ++y) {
            for (int x = 0; x + int(period) < W; ++x) {
                if (!inBand(x, y)) {
                    continue;
                }
                ++band;
                bright += p.at(x, y)[0] > (0xF0 + 0x6A) / 2 ? 1 : 0; // above the mean of the two colours
                for (P2 o : {P2{1.0f, -1.0f}, P2{period, 0.0f}}) {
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
        EXPECT_NEAR(double(bright) / band, 0.5, 0.08);
    }
}

// At every mitred corner of a rectangle each of the three bolts passes through the mitre point of its line,
// whatever the strike: the bolts of the two sides meet there.
TEST_F(StylesFirstHalf, BoltsArePinnedToTheirLineAtMitredCorners) {
    const Polygon box = rect(30, 30, 250, 190);
    for (int style : {1, 4, 16}) {
        SCOPED_TRACE(kStyles[style].name);
        Look look;
        look.style = style;
        look.glow = 0.0f;
        look.thickness = 3.0f;
        look.effectHeight = 120.0f; // the bolts' lines lie beyond the core line
        const float hw = std::max(0.16f * look.size * look.thickness, 0.6f);
        const float hb = look.effectHeight * (0.8f + 0.3f * look.energy);
        for (float time : {0.1f, 0.52f, 1.37f, 2.71f, 5.05f, 9.9f}) {
            look.time = time;
            const Pixels p = render({box}, look);
            for (int i = 0; i < 3; ++i) {
                const float bb = look.inset + hw + hb * (0.05f + 0.07f * i);
                for (P2 corner : box) {
                    const float mx = corner.x + (corner.x < 100 ? bb : -bb);
                    const float my = corner.y + (corner.y < 100 ? bb : -bb);
                    EXPECT_GT(p.alpha(int(mx), int(my)), 200)
                        << "bolt " << i << " off its mitre point at " << mx << "," << my << " at " << time;
                }
            }
        }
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
    const std::string fragment = std::string(shaders::EdgeLayout) + shaders::outlineQuery + shaders::frameFramework +
                                 shaders::electricity + kBoltDistanceBody;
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
    geo.refresh(r, set);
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

// On a long side each dash with its round caps covers 0.62 of a period, at thin and at thick tubes.
TEST_F(StylesFirstHalf, DashesCoverTheirShareOfAPeriod) {
    for (float thickness : {0.5f, 1.0f, 3.0f}) {
        Look look;
        look.style = 0;
        look.glow = 0.0f;
        look.thickness = thickness;
        const Pixels p = render({rect(20, 20, 260, 200)}, look);
        const float hw = std::max(0.16f * look.size * thickness, 0.6f);
        const int row = int(20.0f + look.inset + 2.0f * hw); // the bottom side's main line
        int lit = 0, n = 0;
        for (int x = 60; x < 220; ++x, ++n) {
            lit += p.alpha(x, row) > 127 ? 1 : 0;
        }
        EXPECT_NEAR(double(lit) / n, 0.62, 0.05) << "thickness " << thickness;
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

// "Neon Corners" thickens the main line only within 0.55 corner sizes of a corner; "Brackets" cut a gap of
// 1.4 size units one corner size from every corner and draw inner brackets only near corners.
TEST_F(StylesFirstHalf, CornerAccentsLieNearCorners) {
    const Polygon box = rect(20, 20, 260, 200);
    Look look;
    look.glow = 0.0f;
    const float hw = std::max(0.16f * look.size * look.thickness, 0.6f);
    const float d0 = look.inset + 2.0f * hw;
    // Bottom side, left end: the line at depth D starts at x = 20 + D (its mitre point).
    auto at = [&](const Pixels& p, float along, float depth, float lineDepth) {
        return p.alpha(int(20.0f + lineDepth + along), int(20.0f + depth));
    };

    look.style = 5;
    const Pixels corners = render({box}, look);
    const float accent = d0 + 1.6f * hw; // inside the thick accent, beyond the plain line
    EXPECT_GT(at(corners, 0.2f * look.cornerSize, accent, d0), 200);
    EXPECT_GT(at(corners, 0.5f * look.cornerSize, accent, d0), 200);
    EXPECT_EQ(at(corners, 0.55f * look.cornerSize + 2.0f * hw + 2.0f, accent, d0), 0);
    EXPECT_EQ(at(corners, 100.0f, accent, d0), 0);
    EXPECT_GT(at(corners, 100.0f, d0, d0), 200) << "the main line runs all round";

    look.style = 7;
    const Pixels brackets = render({box}, look);
    const float g = 0.7f * look.size, d1 = d0 + 1.4f * look.size;
    EXPECT_GT(at(brackets, 0.5f * look.cornerSize, d0, d0), 200);
    EXPECT_EQ(at(brackets, look.cornerSize, d0, d0), 0) << "no gap";
    EXPECT_EQ(at(brackets, look.cornerSize - g + hw + 1.5f, d0, d0), 0);
    EXPECT_GT(at(brackets, look.cornerSize + g + 1.5f, d0, d0), 200);
    EXPECT_GT(at(brackets, 100.0f, d0, d0), 200);
    EXPECT_GT(at(brackets, 0.25f * look.cornerSize, d1, d1), 200) << "no inner bracket";
    EXPECT_EQ(at(brackets, 0.5f * look.cornerSize + 0.7f * hw + 2.0f, d1, d1), 0);
    EXPECT_EQ(at(brackets, 100.0f, d1, d1), 0);
}

// "HUD Notch" puts a small square and "Tech" a dot into every mitred convex corner; corner arcs get none.
TEST_F(StylesFirstHalf, CornerShapesOnlyInMitredConvexCorners) {
    const Polygon box = rect(20, 20, 260, 200);
    Look look;
    look.glow = 0.0f;
    const float hw = std::max(0.16f * look.size * look.thickness, 0.6f);
    const float d0 = look.inset + 2.0f * hw;
    struct Mark {
        int style;
        float depth; // the mark's centre, px inside both sides of the corner
    };
    // The square sits where both side distances are ins + 0.45 n, n = 0.45 corner sizes; the dot where the
    // chamfered line (0.7 corner sizes off each side) crosses the bisector of a right angle.
    const float n = 0.45f * look.cornerSize;
    const Mark marks[] = {{8, look.inset + 0.45f * n},
                          {10, (2.0f * d0 * 0.70710678f + 0.7f * look.cornerSize) * 0.5f}};
    for (const Mark& m : marks) {
        SCOPED_TRACE(kStyles[m.style].name);
        look.style = m.style;
        look.cornerRadius = 0.0f;
        const Pixels sharp = render({box}, look);
        look.cornerRadius = 60.0f; // the arcs pass outside both marks' places
        const Pixels rounded = render({box}, look);
        for (P2 corner : box) {
            const int x = int(corner.x + (corner.x < 100 ? m.depth : -m.depth));
            const int y = int(corner.y + (corner.y < 100 ? m.depth : -m.depth));
            EXPECT_GT(sharp.alpha(x, y), 200) << "no mark at " << x << "," << y;
            EXPECT_EQ(rounded.alpha(x, y), 0) << "a mark in a rounded corner at " << x << "," << y;
        }
    }
}

// "Circuit" traces sit at every second pattern number and keep their lengths as they travel: two periods of
// march phase later the bottom side shows the same traces two periods further back along the outline.
TEST_F(StylesFirstHalf, CircuitTracesTravelWithTheMarchPhase) {
    Look look;
    look.style = 12;
    look.glow = 0.0f;
    look.inset = 2.0f;
    look.thickness = 1.25f; // hw = 2, main line at depth 6
    look.phase = 0.2f;
    // 240 px sides of 8 periods of 30 px; on the main line, 228 px: 28.5 px per period.
    const Polygon box = rect(20, 20, 260, 140);
    const Pixels before = render({box}, look);
    look.phase += 2.0f;
    const Pixels after = render({box}, look);
    constexpr int shift = 57;
    // Rows crossing the traces and their pads, between the main line and the inner brackets.
    int lit = 0, compared = 0;
    for (int y = 20 + 9; y < 20 + 6 + 32; ++y) {
        for (int x = 20 + 60 + shift; x < 260 - 60; ++x) {
            ASSERT_LE(std::abs(before.alpha(x, y) - after.alpha(x - shift, y)), 8) << x << "," << y;
            lit += before.alpha(x, y) > 100 ? 1 : 0;
            ++compared;
        }
    }
    EXPECT_GT(lit, 40);
    EXPECT_GT(countDifferent(before, after, 8), 100) << "traces of every number look alike";
}

} // namespace
} // namespace fx
