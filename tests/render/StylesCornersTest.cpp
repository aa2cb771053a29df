// The corner family ("Neon Corners", "Brackets", "Gradient Brackets", "Cyber Corners", "Target", "Pink
// Corners") drawn for real and read back: accents, brackets and strokes have the sizes and places their
// looks give them, and "Target" asks the centre marks for its ring.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/FrameRunner.h"
#include "host/GlContext.h"
#include "host/HostSurfaces.h"
#include "host/PluginHost.h"
#include "look/StyleTable.h"
#include "shell/Glowbound.h"
#include "tests/render/StyleFixtures.h"

namespace fx {
namespace {

using namespace test::scene;
using namespace test::rectangle;

using CornerStyles = test::scene::StyleScenes;
using CornerStylesOnTheRectangle = test::rectangle::StyleRectangle;

// "Neon Corners" thickens the main line with accents in slot 1 near the corners only, the longer the larger
// "Corner Size" is. "Brackets" cut a gap into the main line near every corner, further from it the larger
// "Corner Size" is, and draw inner brackets in slot 1 near corners only.
TEST_F(CornerStyles, CornerAccentsLieNearCorners) {
    const Polygon box = rect(20, 20, 260, 200);
    const auto red = [](const uint8_t* px) { return slotOf(px) == 0; };
    const auto green = [](const uint8_t* px) { return slotOf(px) == 1; };
    // The bottom side's main line: the rows lit red all along its middle.
    const auto mainRow = [&](const Picture& p) {
        const std::vector<Span> rows = rowsLit(p, 100, 180, 20, 60, red, 0.95f);
        EXPECT_FALSE(rows.empty()) << "no main line";
        return rows.empty() ? 0 : int(rows[0].mid());
    };
    Look look = pureLook(kStyleNeonCorners);
    int accentEnd = 0, gapAt = 0, bracketEnd = 0;
    for (float cornerSize : {30.0f, 45.0f}) {
        SCOPED_TRACE("Corner Size " + std::to_string(cornerSize));
        look.cornerSize = cornerSize;
        look.style = kStyleNeonCorners;
        const Picture corners = render({box}, look);
        const int row = mainRow(corners);
        const std::vector<Span> accents = runsInRow(corners, row, 20, 140, green);
        ASSERT_EQ(accents.size(), 1u) << "one accent from the corner";
        EXPECT_GT(int(accents[0].to), accentEnd + 5) << "the accent does not grow";
        accentEnd = int(accents[0].to);
        EXPECT_TRUE(rowsLit(corners, 100, 180, 20, 80, green, 0.0f).empty()) << "an accent in the middle";

        look.style = kStyleBrackets;
        const Picture brackets = render({box}, look);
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

// "Cyber Corners": three strokes in slot 1 across each corner's bisector, inside the chamfered line, each
// further in shorter than the one before; an inner line in slot 2 over the middle of each side only.
TEST_F(CornerStylesOnTheRectangle, CyberCornersStrokesShortenInwardsAndTheInnerLineKeepsToTheMiddle) {
    scene(40.0f);
    const Pixels img = draw(cornerLook(kStyleCyberCorners, 30.0f));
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

// "Cyber Corners" at corners of other angles: the strokes are mirror images across each corner's bisector,
// three of them, as long as at a right angle; a joint where the outline runs on straight (a side cut in two)
// has none.
TEST_F(CornerStylesOnTheRectangle, CyberCornerStrokesAreCentredOnEachCornersBisector) {
    struct P {
        float x, y;
    };
    const std::vector<P> poly = {{40, 40}, {240, 40}, {440, 40}, {440, 200}, {280, 360}, {40, 360}};
    std::vector<std::array<float, 2>> points;
    for (const P& q : poly) {
        points.push_back({q.x, q.y});
    }
    scene(40.0f, 0.0f, points);
    const Pixels img = draw(look(kStyleCyberCorners));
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

// "Target" draws only corner brackets on the main line, "Pink Corners" a thin line all round with thick
// brackets in slot 1 over it; their brackets grow with "Corner Size".
TEST_F(CornerStylesOnTheRectangle, BracketsKeepToTheCornersAndGrowWithTheCornerSize) {
    scene(40.0f);
    for (const auto& [style, slot] : {std::pair<int, int>{kStyleTarget, 0}, {kStylePinkCorners, 1}}) {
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
                if (style == kStylePinkCorners) {
                    EXPECT_GT(across[0].length(), lineOf(img, 0).length() + 2)
                        << s.name << ": the bracket is not thick";
                }
            }
            if (style == kStyleTarget) {
                EXPECT_TRUE(bandsOf(img, kBottom, 150, opaque).empty()) << "light in the middle of a side";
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
    EXPECT_GT(ringAlpha(float(kStyleTarget), 0.0f), 200) << "\"Target\" with \"Center Mark\" \"Style\"";
    EXPECT_LT(ringAlpha(float(kStyleTarget), 1.0f), 40) << "\"Center Mark\" \"None\"";
    EXPECT_LT(ringAlpha(float(kStylePinkCorners), 0.0f), 40) << "\"Pink Corners\"";
    EXPECT_TRUE(host.deinstantiate(instance));
    input.destroy();
    output.destroy();
    host.unload();
    gl.destroy();
}

} // namespace
} // namespace fx
