// The styles from "Marquee" to "Cyber HUD" drawn for real by the frame program and read back. The checks
// measure the picture: where light is, in which colour slot, how it repeats along the outline, how it
// changes with time, phase, "Speed", "Corner Size" and the audio spectrum. They hold the looks to what they
// are meant to show, not to the numbers in the shader, so that a deliberate change of a look's proportions
// does not break them while a broken look does. Where the pattern lies along the outline comes from a probe
// over the outline query (the pattern coordinate the styles themselves read).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/FrameRunner.h"
#include "host/GlContext.h"
#include "host/HostSurfaces.h"
#include "host/PluginHost.h"
#include "look/StyleTable.h"
#include "render/FramePass.h"
#include "render/GlDraw.h"
#include "render/OutlineGeometryGl.h"
#include "shaders/Embedded.h"
#include "shell/Glowbound.h"
#include "tests/render/FrameDrawing.h"
#include "tests/render/GlTestContext.h"
#include "tests/render/PictureRuns.h"

namespace fx {
namespace {

// A 400 x 320 rectangle in a 480 x 400 view.
constexpr int W = 480, H = 400;
constexpr float X0 = 40, Y0 = 40, X1 = 440, Y1 = 360;

struct Rgb {
    float r, g, b;
};
const Rgb kRed = {1, 0, 0}, kGreen = {0, 1, 0}, kBlue = {0, 0, 1};

// One side of the rectangle in the outline's direction (counter-clockwise, the inside on its left): its
// start corner, its direction, its inward normal and its length.
struct Side {
    const char* name;
    float ox, oy, ax, ay, nx, ny, len;
};
const Side kSides[4] = {
    {"bottom", X0, Y0, 1, 0, 0, 1, X1 - X0},
    {"right", X1, Y0, 0, 1, -1, 0, Y1 - Y0},
    {"top", X1, Y1, -1, 0, 0, -1, X1 - X0},
    {"left", X0, Y1, 0, -1, 1, 0, Y1 - Y0},
};
const Side& kBottom = kSides[0];

struct Px {
    int x, y;
};

// The pixel that holds the point `along` px from the side's start and `depth` px inside it.
Px pixelAt(const Side& s, float along, float depth) {
    return {int(std::floor(s.ox + s.ax * along + s.nx * depth)),
            int(std::floor(s.oy + s.ay * along + s.ny * depth))};
}

struct Pixels {
    std::vector<uint8_t> rgba;
    const uint8_t* at(Px q) const { return &rgba[(size_t(q.y) * W + q.x) * 4]; }
    const uint8_t* at(int x, int y) const { return at(Px{x, y}); }
    const uint8_t* at(const Side& s, float along, float depth) const { return at(pixelAt(s, along, depth)); }
};

bool sameColour(const uint8_t* a, const uint8_t* b, int tolerance) {
    for (int c = 0; c < 4; ++c) {
        if (std::abs(a[c] - b[c]) > tolerance) {
            return false;
        }
    }
    return true;
}

std::string show(const uint8_t* px) {
    return "(" + std::to_string(px[0]) + ", " + std::to_string(px[1]) + ", " + std::to_string(px[2]) + ", " +
           std::to_string(px[3]) + ")";
}

bool opaque(const uint8_t* px) {
    return px[3] >= 128;
}

using test::runsOf;
using test::slotOf;
using test::Span;

// The lit runs along a side on the line at `depth`, over the pixel centres from `from` to `to` px along it.
template <typename Lit>
std::vector<Span> runsAlong(const Pixels& img, const Side& s, float depth, float from, float to, Lit lit) {
    const float first = std::floor(from) + 0.5f;
    const int count = int(std::floor(to - first)) + 1;
    return runsOf(
        count, [&](int i) { return lit(img.at(s, first + float(i), depth)); }, first);
}

// The whole lit runs along a side on the line at `depth` between `margin` px after its start and `margin` px
// before its end: runs cut off by either end are left out.
template <typename Lit>
std::vector<Span> wholeRunsAlong(const Pixels& img, const Side& s, float depth, float margin, Lit lit) {
    std::vector<Span> whole;
    for (const Span& run : runsAlong(img, s, depth, margin, s.len - margin, lit)) {
        if (run.from > margin + 1 && run.to < s.len - margin - 1) {
            whole.push_back(run);
        }
    }
    return whole;
}

// The lit runs across a side at `along`, from the outline to `deepest` px inside.
template <typename Lit>
std::vector<Span> runsAcross(const Pixels& img, const Side& s, float along, float deepest, Lit lit) {
    return runsOf(
        int(deepest), [&](int i) { return lit(img.at(s, along, float(i) + 0.5f)); }, 0.5f);
}

// The depths at which something is lit somewhere along the middle of a side (from `margin` px after its
// start to `margin` px before its end), as runs of depth; `share` is how much of that stretch a depth must
// light to count.
template <typename Lit>
std::vector<Span> bandsOf(const Pixels& img, const Side& s, float margin, Lit lit, float share = 0.0f) {
    std::vector<float> litShare;
    for (float depth = 0.5f; depth < 100.0f; depth += 1.0f) {
        int n = 0, on = 0;
        for (float along = margin + 0.5f; along < s.len - margin; along += 1.0f, ++n) {
            on += lit(img.at(s, along, depth)) ? 1 : 0;
        }
        litShare.push_back(float(on) / float(n));
    }
    return runsOf(
        int(litShare.size()), [&](int i) { return litShare[size_t(i)] > share; }, 0.5f);
}

// The plain look the checks read: "Size" 10, red, green and blue slots, no glow, no hot core, no flicker,
// inset 6.3 so that the main line lies on pixel centres.
FrameUniforms look(int style) {
    FrameUniforms u;
    u.view[0] = float(W);
    u.view[1] = float(H);
    const float styleRow[4] = {float(style), 0, 0, 0};
    const float sizeRow[4] = {10, 1, 6.3f, 30};
    const float effectRow[4] = {80, 1, 0, 0};
    const float outputRow[4] = {0, 0.5f, 1, 1};
    std::copy(styleRow, styleRow + 4, u.style);
    std::copy(sizeRow, sizeRow + 4, u.size);
    std::copy(effectRow, effectRow + 4, u.effect);
    std::copy(outputRow, outputRow + 4, u.output);
    u.reveal[0] = 1;
    const Rgb slots[3] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        u.slots[i][0] = slots[i].r;
        u.slots[i][1] = slots[i].g;
        u.slots[i][2] = slots[i].b;
    }
    u.direction = -1;
    return u;
}

// A probe over the outline query: per owned pixel the pattern coordinate on the line at uDepth, the depth,
// the position along the outline (0..1) and the period in px on that line; or the ring's period total.
const char* const kProbeBody = R"(
uniform float uDepth;
uniform int uMode;
out vec4 oCol;
void main() {
    FxEdge e;
    if (!fxEdge(e)) {
        discard;
    }
    if (uMode == 0) {
        oCol = vec4(fxK(e, uDepth), e.d, fract(e.s / max(e.L, 1.0)), fxPeriodPx(e.kp, e.kc, uDepth));
    } else {
        oCol = vec4(e.N, e.L, e.side, 1.0);
    }
}
)";

// The pattern on one side's line at one depth: k = a + b x along, and the period in px there.
struct Pattern {
    float a = 0, b = 1, periodPx = 0;
    float along(float k) const { return (k - a) / b; }
    float k(float along) const { return a + b * along; }
};

class SecondHalfStyles : public test::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::string log;
        const std::string probeSource = std::string(shaders::EdgeLayout) + shaders::outlineQuery + kProbeBody;
        ASSERT_TRUE(buildProgram(probe, probeSource.c_str(), shaders::program::frameVertex, &log)) << log;
        ASSERT_TRUE(colour.ensure(W, H, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
        ASSERT_TRUE(values.ensure(W, H, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
    }
    void TearDown() override {
        probe.release();
        colour.release();
        values.release();
        FrameTest::TearDown();
    }

    // The rectangle (or another outline in view px), cut into patterns of `period` px.
    void scene(float period, float cornerRadius = 0, std::vector<std::array<float, 2>> poly = {}) {
        if (poly.empty()) {
            poly = {{X0, Y0}, {X1, Y0}, {X1, Y1}, {X0, Y1}};
        }
        Slice s;
        s.name = "s";
        s.screen = 1;
        for (const auto& q : poly) {
            s.points.push_back(q[0]);
            s.points.push_back(float(H) - q[1]); // the composition runs y down
        }
        auto set = std::make_shared<SliceSet>();
        set->slices.push_back(s);
        set->compWidth = float(W);
        set->compHeight = float(H);
        set->version = ++version;
        GeometryRequest r;
        r.viewWidth = W;
        r.viewHeight = H;
        r.cornerRadius = cornerRadius;
        r.reachInside = 130.0f;
        r.reachOutside = 30.0f;
        r.period = period;
        refreshGeometry(feed, geo, r, set);
        ASSERT_FALSE(geo.tables().units().primitives.empty());
    }

    Pixels draw(const FrameUniforms& u) {
        Pixels p;
        p.rgba = test::drawFrameAndRead(frame, geo, colour, u, W, H);
        return p;
    }

    std::vector<float> probeAt(float depth, int mode = 0) {
        const int32_t viewport[4] = {0, 0, W, H};
        bindOutput(values.framebuffer(), viewport);
        clearTransparent();
        glUseProgram(probe.id());
        glUniform2f(probe.uniform("uView"), float(W), float(H));
        glUniform1f(probe.uniform("uDepth"), depth);
        glUniform1i(probe.uniform("uMode"), mode);
        geo.drawPrimitives(probe, 0, 1);
        std::vector<float> v(size_t(W) * H * 4);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_FLOAT, v.data());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return v;
    }

    // The pattern of one side on the line at `depth`, fitted over the middle half of the side.
    Pattern patternOf(const Side& s, float depth) {
        const std::vector<float> v = probeAt(depth);
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, period = 0;
        for (float along = 0.25f * s.len + 0.5f; along <= 0.75f * s.len; along += 1.0f) {
            const Px q = pixelAt(s, along, depth);
            const float k = v[(size_t(q.y) * W + q.x) * 4];
            n += 1;
            sx += along;
            sy += k;
            sxx += double(along) * along;
            sxy += double(along) * k;
            period += v[(size_t(q.y) * W + q.x) * 4 + 3];
        }
        Pattern p;
        p.b = float((n * sxy - sx * sy) / (n * sxx - sx * sx));
        p.a = float((sy - p.b * sx) / n);
        p.periodPx = float(period / n);
        return p;
    }

    // The ring's period total.
    float ringPeriods() {
        const std::vector<float> v = probeAt(0.0f, 1);
        const Px q = pixelAt(kBottom, 0.5f * kBottom.len, 2.0f);
        return v[(size_t(q.y) * W + q.x) * 4];
    }

    GlProgram probe;
    GlRenderTarget colour, values;
    int32_t version = 0;
};

// ---- "Marquee" --------------------------------------------------------------------------------------

// One bulb as the picture shows it: where its disc is centred along the side, whether it is lit or dimmed,
// and its colour slot.
struct Bulb {
    float along;
    bool lit;
    int slot;
};

// The bulbs on a side's row at `depth`, away from the corners.
std::vector<Bulb> bulbsOf(const Pixels& img, const Side& s, float depth) {
    std::vector<Bulb> bulbs;
    for (const Span& run : wholeRunsAlong(img, s, depth, 35, opaque)) {
        const uint8_t* px = img.at(s, run.mid(), depth);
        const int level = std::max({px[0], px[1], px[2]});
        EXPECT_TRUE(level > 200 || (level > 20 && level < 160))
            << s.name << " bulb at " << run.mid() << " neither lit nor dimmed: " << show(px);
        bulbs.push_back({run.mid(), level > 200, slotOf(px)});
    }
    return bulbs;
}

std::vector<bool> litOf(const std::vector<Bulb>& bulbs) {
    std::vector<bool> lit;
    for (const Bulb& b : bulbs) {
        lit.push_back(b.lit);
    }
    return lit;
}

// The two rows of bulbs: the depths of their centres, found from where the picture has light.
std::vector<float> marqueeRows(const Pixels& img) {
    std::vector<float> rows;
    for (const Span& band : bandsOf(img, kBottom, 40, opaque)) {
        rows.push_back(band.mid());
    }
    return rows;
}

class Marquee : public SecondHalfStyles {
protected:
    // The rectangle in periods of 25 px, "Marquee" at 0.05 s drawn into `img`; the depths of its two rows.
    std::vector<float> drawRows(FrameUniforms& u, Pixels& img) {
        scene(25.0f);
        u = look(14);
        u.motion[1] = 0.05f;
        img = draw(u);
        const std::vector<float> rows = marqueeRows(img);
        EXPECT_EQ(rows.size(), 2u) << "two rows of bulbs";
        return rows;
    }
};

// Two rows of bulbs, evenly spaced along every side; every third bulb lit, the others dimmed; neighbours
// alternate between slot 0 and slot 1 in lit and dimmed bulbs alike.
TEST_F(Marquee, LightsEveryThirdBulbInAlternatingSlots) {
    FrameUniforms u;
    Pixels img;
    for (float depth : drawRows(u, img)) {
        for (const Side& s : kSides) {
            SCOPED_TRACE(std::string(s.name) + " row at depth " + std::to_string(depth));
            const std::vector<Bulb> bulbs = bulbsOf(img, s, depth);
            ASSERT_GE(bulbs.size(), 9u);
            std::vector<float> gaps;
            for (size_t i = 0; i + 1 < bulbs.size(); ++i) {
                gaps.push_back(bulbs[i + 1].along - bulbs[i].along);
            }
            std::sort(gaps.begin(), gaps.end());
            EXPECT_LT(gaps.back() - gaps.front(), 2.0f) << "bulbs evenly spaced";
            for (size_t i = 0; i < bulbs.size(); ++i) {
                EXPECT_TRUE(bulbs[i].slot == 0 || bulbs[i].slot == 1) << "bulb " << i << " in slot 0 or 1";
                if (i + 1 < bulbs.size()) {
                    EXPECT_NE(bulbs[i].slot, bulbs[i + 1].slot) << "bulbs " << i << " and " << i + 1;
                }
                if (i + 2 < bulbs.size()) {
                    const int lit = int(bulbs[i].lit) + int(bulbs[i + 1].lit) + int(bulbs[i + 2].lit);
                    EXPECT_EQ(lit, 1) << "one lit of bulbs " << i << " to " << i + 2;
                }
            }
        }
    }
}

// The bulbs stay where they are while time passes; the lit ones step on by one bulb seven times a second,
// towards higher pattern numbers (along the outline) for a "Speed" of 0 or more and back for a negative one.
TEST_F(Marquee, LitBulbsStepSevenTimesASecondWithTheSignOfSpeed) {
    scene(25.0f);
    for (float direction : {-1.0f, 1.0f}) {
        SCOPED_TRACE(direction < 0 ? "Speed positive" : "Speed negative");
        FrameUniforms u = look(14);
        u.direction = direction;
        u.motion[1] = 0.01f;
        const Pixels first = draw(u);
        const float depth = marqueeRows(first).at(0);
        const std::vector<Bulb> start = bulbsOf(first, kBottom, depth);
        std::vector<bool> before = litOf(start);
        // A second for a positive "Speed", two steps for a negative one; two looks at every step.
        const int looks = direction < 0 ? 14 : 4;
        int steps = 0;
        for (int i = 1; i <= looks; ++i) {
            u.motion[1] = 0.01f + float(i) / 14.0f;
            const std::vector<Bulb> bulbs = bulbsOf(draw(u), kBottom, depth);
            ASSERT_EQ(bulbs.size(), start.size());
            for (size_t b = 0; b < bulbs.size(); ++b) {
                EXPECT_NEAR(bulbs[b].along, start[b].along, 0.01f) << "bulb " << b << " moved";
                EXPECT_EQ(bulbs[b].slot, start[b].slot) << "bulb " << b << " changed colour";
            }
            const std::vector<bool> lit = litOf(bulbs);
            if (lit == before) {
                continue;
            }
            ++steps;
            for (size_t b = 1; b + 1 < lit.size(); ++b) {
                EXPECT_EQ(lit[b], direction < 0 ? before[b - 1] : before[b + 1])
                    << "bulb " << b << " at " << u.motion[1] << " s: not one bulb on";
            }
            before = lit;
        }
        EXPECT_EQ(steps, looks / 2);
    }
}

// The march phase moves the bulbs along the outline, each keeping its slot and whether it is lit: a
// quarter of a period moves them by a quarter of their spacing.
TEST_F(Marquee, BulbsTravelWithTheMarchPhase) {
    FrameUniforms u;
    Pixels still;
    const std::vector<float> rows = drawRows(u, still);
    u.motion[0] = 0.25f;
    const Pixels moved = draw(u);
    for (float depth : rows) {
        const std::vector<Bulb> before = bulbsOf(still, kBottom, depth);
        const std::vector<Bulb> after = bulbsOf(moved, kBottom, depth);
        ASSERT_GE(before.size(), 9u);
        const float spacing = (before.back().along - before.front().along) / float(before.size() - 1);
        int matched = 0;
        float shift = 0;
        for (const Bulb& b : after) {
            // The bulb it was: the one a quarter spacing away, on the same side as for the others.
            const auto was =
                std::min_element(before.begin(), before.end(), [&](const Bulb& x, const Bulb& y) {
                    return std::fabs(std::fabs(x.along - b.along) - 0.25f * spacing) <
                           std::fabs(std::fabs(y.along - b.along) - 0.25f * spacing);
                });
            const float d = b.along - was->along;
            if (std::fabs(std::fabs(d) - 0.25f * spacing) > 1.0f) {
                continue; // its bulb lies beyond the stretch looked at
            }
            if (matched > 0) {
                EXPECT_GT(d * shift, 0.0f) << "bulbs move the same way";
            }
            shift = d;
            EXPECT_EQ(b.slot, was->slot) << "bulb at " << b.along;
            EXPECT_EQ(b.lit, was->lit) << "bulb at " << b.along;
            ++matched;
        }
        EXPECT_GE(matched, int(before.size()) - 2) << "depth " << depth;
    }
}

// Seen from both sides of the ring's seam, the bulb on the seam's corner is one bulb: its two halves,
// mirrored across the corner's bisector, are lit and coloured alike.
TEST_F(Marquee, BulbOnTheRingsSeamIsWhole) {
    scene(25.0f);
    ASSERT_NE(std::fmod(ringPeriods(), 6.0f), 0.0f)
        << "a ring on which counting on across the seam would show";
    FrameUniforms u = look(14);
    const float depth = marqueeRows(draw(u)).at(0);
    int seams = 0;
    for (const Side& s : kSides) {
        if (std::fabs(patternOf(s, depth).k(depth)) > 0.01f) {
            continue; // not the ring's first side
        }
        ++seams;
        for (float time : {0.05f, 0.2f, 0.35f}) {
            u.motion[1] = time;
            const Pixels img = draw(u);
            int lit = 0;
            for (int i = -4; i <= 4; ++i) {
                for (int j = 1; j <= 4; ++j) {
                    // Pixels on the side's own half of the bisector and their mirror images.
                    const float a = depth + float(i) + 0.5f, d = depth + float(i) + 0.5f - float(j);
                    const Px mine = pixelAt(s, a, d), mirrored = pixelAt(s, d, a);
                    for (int c = 0; c < 4; ++c) {
                        EXPECT_NEAR(img.at(mine)[c], img.at(mirrored)[c], 2) << "at " << i << ", " << j;
                    }
                    lit += img.at(mine)[3] > 0 ? 1 : 0;
                }
            }
            EXPECT_GT(lit, 10) << "the bulb is there";
        }
    }
    EXPECT_EQ(seams, 1);
}

// ---- "Sunset Glow" ----------------------------------------------------------------------------------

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
TEST_F(SecondHalfStyles, SunsetGlowRunsThroughTheSlotsAlongTheOutline) {
    scene(40.0f);
    FrameUniforms u = look(15);
    u.style[2] = float(kStyles[15].gradientKind);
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

// ---- "LED Segments" ---------------------------------------------------------------------------------

// One bar of a lane as the picture shows it.
struct Bar {
    Span span; // along its side
    int slot;  // 2, or -1 for a mix of slots 0 and 1
    int level; // its brightness: the blue channel, or red and green together
    float mix; // the share of slot 1 in a mix
};

// The lane of bars: the depths lit only part of the way along a side, beyond the unbroken base line.
Span ledLane(const Pixels& img) {
    const std::vector<Span> base = bandsOf(img, kBottom, 40, opaque, 0.9f);
    const std::vector<Span> all = bandsOf(img, kBottom, 40, opaque);
    EXPECT_EQ(base.size(), 1u) << "one unbroken base line";
    EXPECT_EQ(all.size(), 2u) << "the base line and one lane";
    return all.size() == 2 && !base.empty() && all[0].to == base[0].to ? all[1] : Span{0, 0};
}

// The bars on a side's lane at `depth`, away from the corners.
std::vector<Bar> barsOf(const Pixels& img, const Side& s, float depth) {
    std::vector<Bar> bars;
    for (const Span& span : wholeRunsAlong(img, s, depth, 30, opaque)) {
        const uint8_t* px = img.at(s, span.mid(), depth);
        Bar bar{span, slotOf(px) == 2 ? 2 : -1, 0, 0};
        bar.level = bar.slot == 2 ? px[2] : px[0] + px[1];
        bar.mix = bar.slot == 2 ? 0.0f : float(px[1]) / float(std::max(px[0] + px[1], 1));
        EXPECT_TRUE(bar.slot == 2 || px[2] < 4) << s.name << " bar at " << span.mid() << ": " << show(px);
        bars.push_back(bar);
    }
    return bars;
}

// Bars of two kinds of brightness: the bright ones all alike, the dim ones all alike, and both kinds there.
void expectTwoLevels(const std::vector<Bar>& bars) {
    int hi = 0, lo = 1 << 30;
    for (const Bar& b : bars) {
        hi = std::max(hi, b.level);
        lo = std::min(lo, b.level);
    }
    EXPECT_LT(lo, hi * 3 / 4) << "no dim bars";
    EXPECT_GT(lo, 30) << "a bar is off";
    for (const Bar& b : bars) {
        EXPECT_TRUE(std::abs(b.level - hi) <= 8 || std::abs(b.level - lo) <= 8)
            << "bar at " << b.span.mid() << " of level " << b.level << " between " << lo << " and " << hi;
    }
}

// Two bars to a period in the lane, each starting where its half period starts and ending before the next
// one: of many lengths, in slot 2 or a mix of slots 0 and 1, bright or dim.
TEST_F(SecondHalfStyles, LedSegmentBarsStartEverySlotWithTheirOwnLengthsAndColours) {
    scene(25.0f);
    FrameUniforms u = look(18);
    for (float phase : {0.0f, 0.3f}) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        u.motion[0] = phase;
        u.motion[1] = 0.1f;
        const Pixels img = draw(u);
        const float lane = ledLane(img).mid();
        ASSERT_GT(lane, 0.0f);
        std::vector<Bar> every;
        for (const Side& s : kSides) {
            const Pattern pat = patternOf(s, lane);
            const float slotPx = 0.5f * pat.periodPx;
            for (const Bar& bar : barsOf(img, s, lane)) {
                const float slots = 2.0f * pat.k(bar.span.from - 0.5f) + phase; // the bar's start, in slots
                EXPECT_LT(std::fabs(slots - std::round(slots)) * slotPx, 1.0f)
                    << s.name << " bar at " << bar.span.from << " starts " << slots << " slots on";
                EXPECT_LT(bar.span.length(), slotPx) << s.name << " bar at " << bar.span.from;
                every.push_back(bar);
            }
        }
        ASSERT_GT(every.size(), 40u);
        std::set<int> lengths, mixes;
        int blue = 0;
        for (const Bar& b : every) {
            lengths.insert(int(b.span.length()));
            if (b.slot == 2) {
                ++blue;
            } else {
                mixes.insert(int(std::lround(10 * b.mix)));
            }
        }
        EXPECT_GE(lengths.size(), 4u) << "bars of many lengths";
        EXPECT_GE(mixes.size(), 3u) << "many mixes of slots 0 and 1";
        EXPECT_GT(blue, 0) << "bars in slot 2";
        EXPECT_LT(blue, int(every.size()) / 2) << "mostly mixes";
        expectTwoLevels(every);
    }
}

// The bars' brightness is dealt again four times a second; their lengths and colours stay. The march phase
// moves every bar on by whole slots, length, colour and brightness with it.
TEST_F(SecondHalfStyles, LedSegmentBarsBlinkFourTimesASecondAndTravelWithThePhase) {
    scene(25.0f);
    FrameUniforms u = look(18);
    u.motion[1] = 0.1f;
    const Pixels first = draw(u);
    const float lane = ledLane(first).mid();
    ASSERT_GT(lane, 0.0f);
    const std::vector<Bar> start = barsOf(first, kBottom, lane);
    std::vector<int> before;
    for (const Bar& b : start) {
        before.push_back(b.level);
    }
    int changes = 0;
    for (int i = 1; i <= 8; ++i) { // a second, two looks at every deal
        u.motion[1] = 0.1f + float(i) / 8.0f;
        const std::vector<Bar> bars = barsOf(draw(u), kBottom, lane);
        ASSERT_EQ(bars.size(), start.size());
        std::vector<int> levels;
        for (size_t b = 0; b < bars.size(); ++b) {
            EXPECT_EQ(bars[b].span.from, start[b].span.from);
            EXPECT_EQ(bars[b].span.to, start[b].span.to);
            EXPECT_EQ(bars[b].slot, start[b].slot);
            EXPECT_NEAR(bars[b].mix, start[b].mix, 0.02f);
            levels.push_back(bars[b].level);
        }
        changes += levels != before ? 1 : 0;
        before = levels;
    }
    EXPECT_EQ(changes, 4);

    const float slotPx = 0.5f * patternOf(kBottom, lane).periodPx;
    u.motion[1] = 0.1f;
    u.motion[0] = 1.0f;
    const std::vector<Bar> moved = barsOf(draw(u), kBottom, lane);
    // The bars that reappear n slots further on, alike in every respect (their ends on other fractions of a
    // pixel); the best n.
    int matched = 0;
    for (int n : {-2, -1, 1, 2}) {
        int alike = 0;
        for (const Bar& b : moved) {
            for (const Bar& was : start) {
                alike += std::fabs(b.span.from - was.span.from - float(n) * slotPx) < 1.0f &&
                                 std::fabs(b.span.length() - was.span.length()) <= 1.0f &&
                                 b.slot == was.slot && std::fabs(b.mix - was.mix) < 0.02f &&
                                 std::abs(b.level - was.level) <= 4
                             ? 1
                             : 0;
            }
        }
        matched = std::max(matched, alike);
    }
    EXPECT_GE(matched, int(start.size()) - 3) << "of " << start.size() << " bars";
}

// Near a corner the second side's bars are drawn too, over the owning side's: with the slots starting at
// the corners (phase 0), the first bar of a side reaches past the corner's bisector into the pixels the
// side before it owns, and shows there in the colour it has on its own side.
TEST_F(SecondHalfStyles, LedSegmentsShowTheSecondSidesBarsNearACorner) {
    scene(25.0f);
    FrameUniforms u = look(18);
    u.motion[1] = 0.1f;
    const Pixels img = draw(u);
    const float lane = ledLane(img).mid(); // a pixel centre's depth
    ASSERT_GT(lane, 0.0f);
    for (const Side& s : kSides) {
        // The lane's line starts at the corner's mitre point, `lane` px along the side: a pixel of the bar
        // there on the side's own half of the bisector, and one on the half of the side before.
        const uint8_t* own = img.at(s, lane + 2.0f, lane - 1.0f);
        const uint8_t* across = img.at(s, lane + 1.0f, lane + 2.0f);
        ASSERT_TRUE(opaque(own)) << s.name << ": " << show(own);
        EXPECT_TRUE(sameColour(across, own, 6)) << s.name << ": " << show(across) << " beside " << show(own);
    }
}

// ---- "Equalizer" ------------------------------------------------------------------------------------

// One bar as the picture shows it: its centre along the side, its width, its top above the base line and
// its number round the ring (from the pattern it stands on).
struct EqBar {
    float along, width, height;
    int number;
};

float rampBands(int i) {
    return float(i + 1) / 64.0f;
}
float alternateBands(int i) {
    return i % 2 == 0 ? 0.5f : 0.0f;
}
float fullBands(int) {
    return 1.0f;
}

FrameUniforms equalizerLook(float effectHeight, float react, float audioOn, float (*band)(int)) {
    FrameUniforms u = look(19);
    u.effect[0] = effectHeight;
    u.effect[2] = react;
    u.effect[3] = audioOn;
    u.motion[1] = 0.8f;
    for (int i = 0; i < kHeldBands; ++i) {
        u.spectrum[i] = band(i);
    }
    return u;
}

class Equalizer : public SecondHalfStyles {
protected:
    // The bars standing on the middle of each side (near a corner they cross the next side's), measured from
    // the first row past the unbroken base line.
    std::vector<EqBar> barsOf(const Pixels& img, float phase) {
        const std::vector<Span> base = bandsOf(img, kBottom, 40, opaque, 0.9f);
        EXPECT_EQ(base.size(), 1u) << "one unbroken base line";
        if (base.empty()) {
            return {};
        }
        const float foot = base[0].to + 1.0f;
        const float n = ringPeriods();
        std::vector<EqBar> bars;
        for (const Side& s : kSides) {
            const Pattern pat = patternOf(s, foot);
            for (const Span& span : wholeRunsAlong(img, s, foot, 100, opaque)) {
                float top = foot;
                while (opaque(img.at(s, span.mid(), top + 1.0f)) && top < foot + 200) {
                    top += 1.0f;
                }
                const float number = std::round(pat.k(span.mid()) + phase);
                bars.push_back(
                    {span.mid(), span.length(), top - base[0].to, int(number - n * std::floor(number / n))});
            }
        }
        EXPECT_GE(bars.size(), 10u);
        return bars;
    }
};

// With audio and "Audio React", bar n shows held band n modulo 32: its height is the band times "Audio
// React" times "Effect Height", the effect height at most; a silent band still shows a low bar. Every bar
// is as wide as the others, with a gap to the next.
struct SpectrumCase {
    const char* name;
    float effectHeight;
    float react;
    float (*band)(int i);
    float phase;
};

const SpectrumCase kSpectrumCases[] = {
    {"Every band its own height", 60, 2, rampBands, 0},
    {"Full height at 0.5, low bars when silent", 100, 2, alternateBands, 0},
    // The bars move along with the phase, each keeping its band.
    {"Half the reaction, bars further on", 60, 1, alternateBands, 0.4f},
};

TEST_F(Equalizer, BarsShowTheSpectrum) {
    scene(25.0f);
    const int ring = int(ringPeriods());
    for (const SpectrumCase& c : kSpectrumCases) {
        SCOPED_TRACE(c.name);
        FrameUniforms u = equalizerLook(c.effectHeight, c.react, 1, c.band);
        u.motion[0] = c.phase;
        const std::vector<EqBar> bars = barsOf(draw(u), c.phase);
        std::map<int, float> heightOf;
        float silent = -1;
        for (const EqBar& b : bars) {
            const float level = std::min(c.band(b.number % 32) * c.react, 1.0f);
            heightOf[b.number] = b.height;
            if (level == 0.0f) {
                EXPECT_GE(b.height, 1.0f) << "bar " << b.number << ": a silent band shows no bar";
                EXPECT_LT(b.height, 0.1f * c.effectHeight) << "bar " << b.number;
                EXPECT_TRUE(silent < 0 || b.height == silent) << "silent bars differ";
                silent = b.height;
                continue;
            }
            EXPECT_NEAR(b.height, level * c.effectHeight, 1.5f) << "bar " << b.number;
            EXPECT_NEAR(b.width, bars[0].width, 1.0f) << "bar " << b.number;
        }
        int wrapped = 0;
        for (const auto& [number, height] : heightOf) {
            if (heightOf.count(number + 32) > 0) {
                EXPECT_NEAR(heightOf[number + 32], height, 1.0f)
                    << "bars " << number << " and " << number + 32;
                ++wrapped;
            }
        }
        EXPECT_GT(wrapped, 0) << "bars past band 31 start over at band 0";
        for (size_t i = 0; i + 1 < bars.size(); ++i) {
            if (bars[i + 1].along > bars[i].along) { // neighbours on one side
                EXPECT_LT(bars[i].width, bars[i + 1].along - bars[i].along - 2.0f) << "no gap after a bar";
                EXPECT_EQ(bars[i + 1].number, (bars[i].number + 1) % ring)
                    << "no bar between bars " << bars[i].number << " and " << bars[i + 1].number;
            }
        }
    }
}

// Without audio, or with "Audio React" 0, the bars ignore the spectrum and move on their own: heights of
// every kind up to the effect height, other heights at another time, the same again at the same time.
TEST_F(Equalizer, BarsMoveOnTheirOwnWithoutAudioReaction) {
    scene(25.0f);
    const std::pair<const char*, FrameUniforms> cases[] = {
        {"audio present, Audio React 0", equalizerLook(60, 0, 1, rampBands)},
        {"Audio React 2, no audio", equalizerLook(60, 2, 0, rampBands)},
    };
    for (const auto& [name, look] : cases) {
        SCOPED_TRACE(name);
        FrameUniforms u = look;
        const Pixels img = draw(u);
        for (int i = 0; i < kHeldBands; ++i) {
            u.spectrum[i] = alternateBands(i);
        }
        EXPECT_EQ(draw(u).rgba, img.rgba) << "the spectrum shows";
        const std::vector<EqBar> bars = barsOf(img, 0.0f);
        std::set<int> heights;
        for (const EqBar& b : bars) {
            EXPECT_GE(b.height, 1.0f);
            EXPECT_LE(b.height, 61.0f);
            heights.insert(int(b.height));
        }
        EXPECT_GE(heights.size(), 6u) << "bars of many heights";
        u.motion[1] = 1.6f;
        const std::vector<EqBar> later = barsOf(draw(u), 0.0f);
        ASSERT_EQ(later.size(), bars.size());
        int moved = 0;
        for (size_t i = 0; i < bars.size(); ++i) {
            moved += std::fabs(later[i].height - bars[i].height) > 2.0f ? 1 : 0;
        }
        EXPECT_GT(moved, int(bars.size()) / 3) << "the bars stand still";
    }
}

// A bar's colour runs from slot 0 at its foot to slot 1 at the full effect height.
TEST_F(Equalizer, BarsTurnFromSlot0ToSlot1WithHeight) {
    scene(25.0f);
    const Pixels img = draw(equalizerLook(80, 1, 1, fullBands));
    const std::vector<EqBar> bars = barsOf(img, 0.0f);
    ASSERT_FALSE(bars.empty());
    const EqBar& bar = bars[0]; // on the bottom side, the first one measured
    ASSERT_NEAR(bar.height, 80.0f, 1.5f);
    const float base = bandsOf(img, kBottom, 40, opaque, 0.9f).at(0).to;
    const uint8_t* last = nullptr;
    for (float up = 2; up <= bar.height; up += 1) { // from the first row clear of the base line's edge
        const uint8_t* px = img.at(kBottom, bar.along, base + up);
        if (last != nullptr) {
            EXPECT_LE(px[0], last[0] + 2) << up << " px up: " << show(px);
            EXPECT_GE(px[1] + 2, last[1]) << up << " px up: " << show(px);
        }
        last = px;
    }
    EXPECT_EQ(slotOf(img.at(kBottom, bar.along, base + 2)), 0) << show(img.at(kBottom, bar.along, base + 2));
    EXPECT_EQ(slotOf(last), 1) << show(last);
}

// ---- "Helix" and "Liquid Wave" ----------------------------------------------------------------------

bool isSlot(const uint8_t* px, int slot) {
    return opaque(px) && slotOf(px) == slot;
}

// How many pixels of the middle of the bottom side differ between `a` and `b` shifted by `shift` px along
// it, and how many are lit.
std::pair<int, int> shiftedDifference(const Pixels& a, const Pixels& b, int shift) {
    int differ = 0, lit = 0;
    for (float along = 100.5f; along < kBottom.len - 100; along += 1) {
        for (float depth = 0.5f; depth < 60; depth += 1) {
            const uint8_t* pa = a.at(kBottom, along, depth);
            differ += sameColour(pa, b.at(kBottom, along + float(shift), depth), 8) ? 0 : 1;
            lit += pa[3] > 0 ? 1 : 0;
        }
    }
    return {differ, lit};
}

// Two strands in slots 0 and 1 cross twice a period, at a bead in slot 2. Beside each bead the strand in
// front covers the other, and the front changes from one crossing to the next; between two crossings the
// strands lie on either side of the beads' line, changing sides from one stretch to the next. The march
// phase moves the whole helix along the outline.
TEST_F(SecondHalfStyles, HelixStrandsCrossTwiceAPeriodAndSwapFront) {
    scene(140.0f);
    FrameUniforms u = look(20);
    u.size[1] = 3; // thick strands, so that they overlap beside the beads
    u.size[2] = 6;
    const auto bead = [](const uint8_t* px) { return isSlot(px, 2); };
    for (float phase : {0.0f, 0.2f}) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        u.motion[0] = phase;
        const Pixels img = draw(u);
        const std::vector<Span> beadLine = bandsOf(img, kBottom, 40, bead);
        ASSERT_EQ(beadLine.size(), 1u) << "the beads lie on one line";
        const float centre = beadLine[0].mid();
        const float period = patternOf(kBottom, centre).periodPx;
        const std::vector<Span> beads = wholeRunsAlong(img, kBottom, centre, 30, bead);
        ASSERT_GE(beads.size(), 4u);
        int lastFront = -1;
        float lastSide = 0;
        for (size_t i = 0; i < beads.size(); ++i) {
            const float reach = 0.5f * beads[i].length() + 1.5f;
            const uint8_t* before = img.at(kBottom, beads[i].mid() - reach, centre);
            const uint8_t* after = img.at(kBottom, beads[i].mid() + reach, centre);
            const int front = slotOf(before);
            EXPECT_TRUE(front == 0 || front == 1) << "bead " << i << ": " << show(before);
            EXPECT_EQ(slotOf(after), front) << "bead " << i << ": " << show(after);
            EXPECT_NE(front, lastFront) << "the same strand in front at beads " << i - 1 << " and " << i;
            lastFront = front;
            if (i + 1 == beads.size()) {
                break;
            }
            EXPECT_NEAR(beads[i + 1].mid() - beads[i].mid(), 0.5f * period, 1.5f)
                << "beads " << i << ", " << i + 1;
            // Halfway to the next bead: where each strand crosses the side's normal.
            const float between = 0.5f * (beads[i].mid() + beads[i + 1].mid());
            float depthOf[2] = {0, 0};
            for (int slot = 0; slot < 2; ++slot) {
                const std::vector<Span> strand = runsAcross(
                    img, kBottom, between, 60, [slot](const uint8_t* px) { return isSlot(px, slot); });
                ASSERT_EQ(strand.size(), 1u) << "strand " << slot << " after bead " << i;
                depthOf[slot] = strand[0].mid();
            }
            const float side = depthOf[0] - centre;
            EXPECT_LT(side * (depthOf[1] - centre), 0.0f) << "both strands on one side after bead " << i;
            if (i > 0) {
                EXPECT_LT(side * lastSide, 0.0f)
                    << "slot 0 on one side after beads " << i - 1 << " and " << i;
            }
            lastSide = side;
        }
    }
    // A fraction of a period of phase that moves the pattern by a whole 20 px.
    u.motion[0] = 0;
    const Pixels still = draw(u);
    const Pattern pat = patternOf(kBottom, bandsOf(still, kBottom, 40, bead).at(0).mid());
    u.motion[0] = 20.0f * pat.b;
    const Pixels moved = draw(u);
    const auto forward = shiftedDifference(moved, still, 20), backward = shiftedDifference(moved, still, -20);
    EXPECT_LT(std::min(forward.first, backward.first), forward.second / 50)
        << "the phase does not move the helix along (" << forward.first << " and " << backward.first << " of "
        << forward.second << " pixels differ)";
}

// One wave in slot 0 riding on a line at a period's pace along the outline; with time its thickness breathes
// everywhere, from thin to about five thirds of that, while its shape stays.
TEST_F(SecondHalfStyles, LiquidWaveBreathesWhileItsShapeStays) {
    scene(140.0f);
    FrameUniforms u = look(21);
    u.size[1] = 2;
    std::vector<float> centre, thinnest, thickest;
    for (int i = 0; i < 8; ++i) {
        u.motion[1] = 0.4f * float(i);
        const Pixels img = draw(u);
        size_t n = 0;
        for (float along = 100.5f; along < kBottom.len - 100; along += 1.0f, ++n) {
            const std::vector<Span> wave = runsAcross(img, kBottom, along, 60, opaque);
            ASSERT_EQ(wave.size(), 1u) << "at " << along;
            EXPECT_EQ(slotOf(img.at(kBottom, along, wave[0].mid())), 0) << "at " << along;
            if (i == 0) {
                centre.push_back(wave[0].mid());
                thinnest.push_back(wave[0].length());
                thickest.push_back(wave[0].length());
                continue;
            }
            EXPECT_NEAR(wave[0].mid(), centre[n], 0.51f) << "the wave's shape changes at " << along;
            thinnest[n] = std::min(thinnest[n], wave[0].length());
            thickest[n] = std::max(thickest[n], wave[0].length());
        }
    }
    for (size_t n = 0; n < centre.size(); ++n) {
        EXPECT_GE(thickest[n] - thinnest[n], 2.0f) << "no breath at " << 100.5f + float(n);
    }
    const float ratio = *std::max_element(thickest.begin(), thickest.end()) /
                        *std::min_element(thinnest.begin(), thinnest.end());
    EXPECT_GT(ratio, 1.4f);
    EXPECT_LT(ratio, 2.0f);
    // The same shape a period further along.
    const float mean = std::accumulate(centre.begin(), centre.end(), 0.0f) / float(centre.size());
    const size_t period = size_t(std::lround(patternOf(kBottom, mean).periodPx));
    ASSERT_LT(period, centre.size());
    int crests = 0;
    for (size_t n = 0; n + period < centre.size(); ++n) {
        EXPECT_NEAR(centre[n + period], centre[n], 1.01f) << "at " << 100.5f + float(n);
        crests += n > 0 && centre[n] > centre[n - 1] && centre[n] >= centre[n + 1] ? 1 : 0;
    }
    EXPECT_GE(crests, 1);
}

// ---- Corner styles: "Cyber Corners", "Octagon", "Target", "Pink Corners", "Cyber HUD" ----------------

FrameUniforms cornerLook(int style, float cornerSize) {
    FrameUniforms u = look(style);
    u.size[3] = cornerSize;
    return u;
}

// How far along the bisector of a side's start corner, from the corner, the first pixel lit in `slot` lies
// (in px along either side, the pixel's centre); 0 when none within `reach`.
float firstOnBisector(const Pixels& img, const Side& s, int slot, float reach = 60) {
    for (float t = 0.5f; t < reach; t += 1) {
        if (isSlot(img.at(s, t, t), slot)) {
            return t;
        }
    }
    return 0;
}

// The lit runs of a slot on the bisector of a side's start corner.
std::vector<Span> runsOnBisector(const Pixels& img, const Side& s, int slot, float reach = 60) {
    return runsOf(
        int(reach), [&](int i) { return isSlot(img.at(s, float(i) + 0.5f, float(i) + 0.5f), slot); }, 0.5f);
}

// How many pixels within `reach` px of a side's start corner show a slot.
int countNearCorner(const Pixels& img, const Side& s, int slot, float reach) {
    int n = 0;
    for (float a = 0.5f; a < reach; a += 1) {
        for (float d = 0.5f; d < reach; d += 1) {
            n += isSlot(img.at(s, a, d), slot) && d <= a ? 1 : 0; // the side's own half of the corner
        }
    }
    return n;
}

// The outermost line of a slot in the middle of the bottom side: its band of depths.
Span lineOf(const Pixels& img, int slot) {
    const std::vector<Span> bands = bandsOf(
        img, kBottom, 150, [slot](const uint8_t* px) { return isSlot(px, slot); }, 0.9f);
    EXPECT_FALSE(bands.empty()) << "no line of slot " << slot;
    return bands.empty() ? Span{0, 0} : bands[0];
}

// Every corner style draws each corner of the rectangle as its own mirror image across the corner's
// bisector, at every "Corner Size".
TEST_F(SecondHalfStyles, CornerStylesAreMirroredAcrossEachBisector) {
    scene(40.0f);
    for (int style : {22, 23, 24, 25, 27}) {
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

// The chamfered main lines ("Cyber Corners", "Octagon", "Cyber HUD") cut the corner off: their line
// crosses the corner's bisector further in than the mitre of a line at its depth would, the further the
// larger "Corner Size" is; at "Corner Size" 0 the line runs into the mitre.
TEST_F(SecondHalfStyles, ChamferedLinesCutCornersByTheCornerSize) {
    scene(40.0f);
    for (int style : {22, 23, 27}) {
        SCOPED_TRACE(kStyles[style].name);
        const Pixels plain = draw(cornerLook(style, 0.0f));
        const Span line = lineOf(plain, 0);
        float last = 0;
        for (float cornerSize : {0.0f, 30.0f, 45.0f}) {
            const Pixels img = draw(cornerLook(style, cornerSize));
            for (const Side& s : kSides) {
                const float cut = firstOnBisector(img, s, 0);
                if (cornerSize == 0) {
                    EXPECT_GE(cut, line.from - 1.0f) << s.name;
                    EXPECT_LE(cut, line.to) << s.name << ": the mitre is missing";
                } else {
                    EXPECT_GT(cut, last + 2.0f) << s.name << ", Corner Size " << cornerSize;
                }
            }
            last = firstOnBisector(img, kBottom, 0);
        }
    }
}

// "Cyber Corners": three strokes in slot 1 across each corner's bisector, inside the chamfered line, each
// further in shorter than the one before; an inner line in slot 2 over the middle of each side only.
TEST_F(SecondHalfStyles, CyberCornersStrokesShortenInwardsAndTheInnerLineKeepsToTheMiddle) {
    scene(40.0f);
    const Pixels img = draw(cornerLook(22, 30.0f));
    const Span inner = lineOf(img, 2);
    EXPECT_GT(inner.from, lineOf(img, 0).to) << "the inner line inside the main line";
    for (const Side& s : kSides) {
        const std::vector<Span> strokes = runsOnBisector(img, s, 1);
        ASSERT_EQ(strokes.size(), 3u) << s.name;
        EXPECT_GT(strokes[0].from, firstOnBisector(img, s, 0)) << s.name << ": a stroke outside the line";
        float last = 1e9f;
        for (const Span& stroke : strokes) {
            // The stroke's length across the bisector, through its middle.
            const float t = std::floor(stroke.mid()) + 0.5f;
            float half = 0;
            while (isSlot(img.at(s, t + half + 1, t - half - 1), 1)) {
                half += 1;
            }
            EXPECT_LT(half, last) << s.name << ": stroke at " << t;
            last = half;
        }
        EXPECT_EQ(countNearCorner(img, s, 2, 80), 0) << s.name << ": the inner line reaches the corner";
    }
}

// "Octagon": an inner line in slot 1 over the middle of each side only. "Target" draws only corner
// brackets on the main line, "Pink Corners" a thin line all round with thick brackets in slot 1 over it;
// their brackets grow with "Corner Size".
TEST_F(SecondHalfStyles, InnerLinesAndBracketsKeepToTheirPlaces) {
    scene(40.0f);
    const Pixels octagon = draw(cornerLook(23, 30.0f));
    EXPECT_GT(lineOf(octagon, 1).from, lineOf(octagon, 0).to) << "the inner line inside the main line";
    for (const Side& s : kSides) {
        EXPECT_EQ(countNearCorner(octagon, s, 1, 80), 0) << s.name << ": the inner line reaches the corner";
    }

    for (const auto& [style, slot] : {std::pair<int, int>{24, 0}, {25, 1}}) {
        SCOPED_TRACE(kStyles[style].name);
        float ends[4] = {0, 0, 0, 0}; // where each side's bracket ended at the smaller corner size
        for (float cornerSize : {30.0f, 45.0f}) {
            const Pixels img = draw(cornerLook(style, cornerSize));
            const auto bracket = [slot](const uint8_t* px) { return isSlot(px, slot); };
            for (int i = 0; i < 4; ++i) {
                const Side& s = kSides[i];
                // Across the bracket just past the corner, then along it from the corner.
                const std::vector<Span> across = runsAcross(img, s, 20, 40, bracket);
                ASSERT_EQ(across.size(), 1u) << s.name;
                const std::vector<Span> along = runsAlong(img, s, across[0].mid(), 0, 0.5f * s.len, bracket);
                ASSERT_EQ(along.size(), 1u) << s.name << ": one bracket";
                EXPECT_GT(along[0].to, ends[i] + 5.0f) << s.name << ": the bracket does not grow";
                ends[i] = along[0].to;
                if (style == 25) {
                    EXPECT_GT(across[0].length(), lineOf(img, 0).length() + 2)
                        << s.name << ": the bracket is not thick";
                }
            }
            if (style == 24) {
                EXPECT_TRUE(bandsOf(img, kBottom, 150, opaque).empty()) << "light in the middle of a side";
            }
        }
    }
}

// "Cyber HUD": a bar in slot 1 on the main line near each corner, as long as "Corner Size" makes it; at
// "Corner Size" 0 it shrinks to a small mark at the corner, still there. Its dimmer inner line in slot 0 is
// notched at the corners, and runs straight into its mitre at "Corner Size" 0.
TEST_F(SecondHalfStyles, CyberHudBarsShrinkToAMarkWithoutCornerSize) {
    scene(40.0f);
    const Pixels mark = draw(cornerLook(27, 0.0f));
    const Pixels bar = draw(cornerLook(27, 30.0f));
    const std::vector<Span> lines = bandsOf(
        mark, kBottom, 150, [](const uint8_t* px) { return isSlot(px, 0); }, 0.9f);
    ASSERT_EQ(lines.size(), 2u) << "the main line and the inner line";
    const float inner = lines[1].mid();
    for (const Side& s : kSides) {
        const int small = countNearCorner(mark, s, 1, 60), large = countNearCorner(bar, s, 1, 60);
        EXPECT_GT(small, 0) << s.name << ": no mark";
        EXPECT_LT(small, 12) << s.name;
        EXPECT_GT(large, 5 * small) << s.name;
        // Whether the bisector crosses a line of slot 0 at the inner line's depth.
        const auto crossesInner = [&](const Pixels& img) {
            const std::vector<Span> runs = runsOnBisector(img, s, 0);
            return std::any_of(runs.begin(), runs.end(),
                               [&](const Span& r) { return r.from <= inner && inner <= r.to; });
        };
        EXPECT_TRUE(crossesInner(mark)) << s.name << ": a notch without corner size";
        EXPECT_FALSE(crossesInner(bar)) << s.name << ": no notch";
    }
}

// "Cyber Corners" at corners of other angles: the strokes are mirror images across each corner's bisector,
// three of them, as long as at a right angle; a joint where the outline runs on straight (a side cut in two)
// has none.
TEST_F(SecondHalfStyles, CyberCornerStrokesAreCentredOnEachCornersBisector) {
    struct P {
        float x, y;
    };
    const std::vector<P> poly = {{40, 40}, {240, 40}, {440, 40}, {440, 200}, {280, 360}, {40, 360}};
    std::vector<std::array<float, 2>> points;
    for (const P& q : poly) {
        points.push_back({q.x, q.y});
    }
    scene(40.0f, 0.0f, points);
    const Pixels img = draw(look(22));
    // The green channel at any point, between pixel centres linearly.
    const auto green = [&](float x, float y) {
        const float fx = x - 0.5f, fy = y - 0.5f;
        const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        const float tx = fx - float(ix), ty = fy - float(iy);
        const auto g = [&](int px, int py) {
            return float(img.at(std::clamp(px, 0, W - 1), std::clamp(py, 0, H - 1))[1]);
        };
        return (g(ix, iy) * (1 - tx) + g(ix + 1, iy) * tx) * (1 - ty) +
               (g(ix, iy + 1) * (1 - tx) + g(ix + 1, iy + 1) * tx) * ty;
    };
    std::vector<float> firstLengths; // of the strokes at the first corner
    for (size_t v = 0; v < poly.size(); ++v) {
        const P a = poly[(v + poly.size() - 1) % poly.size()], c = poly[v], b = poly[(v + 1) % poly.size()];
        const float l1 = std::hypot(c.x - a.x, c.y - a.y), l2 = std::hypot(b.x - c.x, b.y - c.y);
        // The inward normals of the two sides (the inside on their left) and the bisector between them.
        const P n1 = {-(c.y - a.y) / l1, (c.x - a.x) / l1}, n2 = {-(b.y - c.y) / l2, (b.x - c.x) / l2};
        const float lw = std::hypot(n1.x + n2.x, n1.y + n2.y);
        const P w = {(n1.x + n2.x) / lw, (n1.y + n2.y) / lw};
        const bool straight = n1.x * n2.x + n1.y * n2.y > 0.999f;
        SCOPED_TRACE("corner at " + std::to_string(int(c.x)) + ", " + std::to_string(int(c.y)));
        int lit = 0, off = 0;
        std::set<std::pair<int, int>> stroke; // the lit pixels, to count the strokes they make
        for (int y = int(c.y) - 65; y <= int(c.y) + 65; ++y) {
            for (int x = int(c.x) - 65; x <= int(c.x) + 65; ++x) {
                const float px = float(x) + 0.5f - c.x, py = float(y) + 0.5f - c.y;
                if (px * n1.x + py * n1.y < 1 || px * n2.x + py * n2.y < 1 || std::hypot(px, py) > 62) {
                    continue; // only inside, near this corner
                }
                const float along = px * w.x + py * w.y;
                const float g = float(img.at(x, y)[1]);
                if (g > 128) {
                    ++lit;
                    stroke.insert({x, y});
                }
                off +=
                    std::fabs(g - green(c.x + 2 * along * w.x - px, c.y + 2 * along * w.y - py)) > 80 ? 1 : 0;
            }
        }
        if (straight) {
            EXPECT_EQ(lit, 0) << "strokes at a joint that does not turn";
            continue;
        }
        EXPECT_GT(lit, 15);
        EXPECT_LE(off, lit / 10) << "strokes off the bisector";
        // Take the strokes apart (each the pixels joined side by side), from the corner inwards: their
        // lengths across the bisector.
        std::map<float, float> lengthAt;
        while (!stroke.empty()) {
            std::vector<std::pair<int, int>> open = {*stroke.begin()};
            stroke.erase(stroke.begin());
            float inwards = 0, lo = 1e9f, hi = -1e9f;
            int n = 0;
            while (!open.empty()) {
                const auto [x, y] = open.back();
                open.pop_back();
                const float px = float(x) + 0.5f - c.x, py = float(y) + 0.5f - c.y,
                            across = -px * w.y + py * w.x;
                inwards += px * w.x + py * w.y;
                lo = std::min(lo, across);
                hi = std::max(hi, across);
                ++n;
                for (const auto& next : {std::pair<int, int>{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
                    if (stroke.erase(next) > 0) {
                        open.push_back(next);
                    }
                }
            }
            lengthAt[inwards / float(n)] = hi - lo;
        }
        std::vector<float> lengths;
        for (const auto& [inwards, length] : lengthAt) {
            lengths.push_back(length);
        }
        ASSERT_EQ(lengths.size(), 3u) << "three strokes";
        if (firstLengths.empty()) {
            firstLengths = lengths;
        }
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(lengths[i], firstLengths[i], 2.0f)
                << "stroke " << i << " not as long as at the first corner";
        }
    }
}

// Every style of this half, and "Dashed Neon" and "Cyber HUD", draws its own picture: the same three slot
// colours for all, each style's own period and gradient kind, the glow on, on the rectangle and on a
// rounded L. All are valid premultiplied pictures.
TEST_F(SecondHalfStyles, NoTwoStylesDrawTheSamePicture) {
    const int styles[] = {0, 14, 15, 18, 19, 20, 21, 22, 23, 24, 25, 27};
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

// "Target" through the plugin: its style asks the centre marks pass for a ring; "Center Mark" "None"
// takes it away, and "Pink Corners" has none.
TEST(TargetStyle, DrawsARingThroughTheCentreMarks) {
    const std::string plugin = std::string(GLOWBOUND_BUILD_DIR) + "/Glowbound.so";
    constexpr int32_t w = 240, h = 136;
    host::GlContext gl;
    std::string error;
    ASSERT_TRUE(gl.create(&error)) << error;
    host::PluginHost host;
    ASSERT_TRUE(host.load(plugin, &error)) << error;
    ASSERT_TRUE(host.initialise());
    std::map<std::string, uint32_t> index;
    for (const host::ParamInfo& p : host.params()) {
        index[p.name] = p.index;
    }
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::testPattern(w, h), 256, 256));
    host::OutputTarget output;
    ASSERT_TRUE(output.create(w, h));
    void* instance = host.instantiate(w, h);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(host.setHostInfo(instance, kOfflineHostName, "test")); // geometry in the first frame
    const auto set = [&](const char* name, float value) {
        ASSERT_TRUE(host.setFloat(instance, index.at(name), value));
    };
    set("Slices", 2.0f); // "Full Frame": one box of half size 120 x 68
    set("Frame Only", 1.0f);
    set("Flicker", 0.0f);
    set("Center Size", 0.5f); // a ring of radius 34
    const auto ringAlpha = [&](float style, float centerMark) {
        set("Style", style);
        set("Center Mark", centerMark);
        host::FrameRunner runner(host, instance);
        const uint8_t clear[4] = {0, 0, 0, 0};
        output.fill(clear);
        EXPECT_EQ(runner.process(host::frameInto(output, &input)).result, ffgl::kSuccess);
        const host::Image img = output.readBack();
        return std::min({img.pixel(w / 2 + 34, h / 2)[3], img.pixel(w / 2 - 34, h / 2)[3],
                         img.pixel(w / 2, h / 2 + 34)[3]});
    };
    EXPECT_GT(ringAlpha(24.0f, 0.0f), 200) << "\"Target\" with \"Center Mark\" \"Style\"";
    EXPECT_LT(ringAlpha(24.0f, 1.0f), 40) << "\"Center Mark\" \"None\"";
    EXPECT_LT(ringAlpha(25.0f, 0.0f), 40) << "\"Pink Corners\"";
    EXPECT_TRUE(host.deinstantiate(instance));
    input.destroy();
    output.destroy();
    host.unload();
    gl.destroy();
}

} // namespace
} // namespace fx
