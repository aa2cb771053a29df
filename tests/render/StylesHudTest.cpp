// The HUD family ("HUD Notch", "Tech", "Chamfer Double", "Circuit", "Octagon", "Cyber HUD") drawn for real
// and read back: corner shapes only in mitred convex corners, chamfers that grow with "Corner Size", inner
// lines that keep to the middle of each side, circuit traces that travel with the march phase.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "look/StyleTable.h"
#include "tests/render/StyleFixtures.h"

namespace fx {
namespace {

using namespace test::scene;
using namespace test::rectangle;

using HudStyles = test::scene::StyleScenes;
using HudStylesOnTheRectangle = test::rectangle::StyleRectangle;

// "HUD Notch" puts a small square in slot 2 and "Tech" a dot in slot 1 into every mitred convex corner;
// corner arcs get none.
TEST_F(HudStyles, CornerShapesOnlyInMitredConvexCorners) {
    const Polygon box = rect(20, 20, 260, 200);
    Look look = pureLook(kStyleHudNotch);
    for (const auto& [style, slot] : {std::pair<int, int>{kStyleHudNotch, 2}, {kStyleTech, 1}}) {
        SCOPED_TRACE(kStyles[style].name);
        look.style = style;
        look.cornerRadius = 0.0f;
        const Picture sharp = render({box}, look);
        look.cornerRadius = 60.0f;
        const Picture rounded = render({box}, look);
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
TEST_F(HudStyles, CircuitTracesTravelWithTheMarchPhase) {
    Look look = pureLook(kStyleCircuit);
    look.phase = 0.2f;
    const Polygon box = rect(20, 20, 260, 140);
    // The traces with their pads on the bottom side, between its main line and the inner brackets: where
    // each is along the side, and how far inwards it reaches.
    const auto traces = [](const Picture& p) {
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

// The chamfered main lines ("Cyber Corners", "Octagon", "Cyber HUD") cut the corner off: their line
// crosses the corner's bisector further in than the mitre of a line at its depth would, the further the
// larger "Corner Size" is; at "Corner Size" 0 the line runs into the mitre.
TEST_F(HudStylesOnTheRectangle, ChamferedLinesCutCornersByTheCornerSize) {
    scene(40.0f);
    for (int style : {kStyleCyberCorners, kStyleOctagon, kStyleCyberHud}) {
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

// "Octagon": an inner line in slot 1 over the middle of each side only.
TEST_F(HudStylesOnTheRectangle, OctagonInnerLineKeepsToTheMiddleOfEachSide) {
    scene(40.0f);
    const Pixels octagon = draw(cornerLook(kStyleOctagon, 30.0f));
    EXPECT_GT(lineOf(octagon, 1).from, lineOf(octagon, 0).to) << "the inner line inside the main line";
    for (const Side& s : kSides) {
        EXPECT_EQ(countNearCorner(octagon, s, 1, 80), 0) << s.name << ": the inner line reaches the corner";
    }
}

// "Cyber HUD": a bar in slot 1 on the main line near each corner, as long as "Corner Size" makes it; at
// "Corner Size" 0 it shrinks to a small mark at the corner, still there. Its dimmer inner line in slot 0 is
// notched at the corners, and runs straight into its mitre at "Corner Size" 0.
TEST_F(HudStylesOnTheRectangle, CyberHudBarsShrinkToAMarkWithoutCornerSize) {
    scene(40.0f);
    const Pixels mark = draw(cornerLook(kStyleCyberHud, 0.0f));
    const Pixels bar = draw(cornerLook(kStyleCyberHud, 30.0f));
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

} // namespace
} // namespace fx
