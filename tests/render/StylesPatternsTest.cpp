// The along-the-outline pattern family ("Dashed Neon", "Marquee", "LED Segments", "Equalizer", "Helix",
// "Liquid Wave") drawn for real and read back: how each pattern repeats along the outline and how it
// changes with time, phase, "Speed", "Thickness" and the audio spectrum. Where the pattern lies along the
// outline comes from a probe over the outline query (the pattern coordinate the styles themselves read).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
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

using PatternStyles = test::scene::StyleScenes;
using PatternStylesOnTheRectangle = test::rectangle::StyleRectangle;

// On a long side each dash with its round caps covers the same share of a period at thin and at thick
// tubes: more than a third of it, with a gap to the next.
TEST_F(PatternStyles, DashesCoverTheirShareOfAPeriod) {
    std::vector<double> shares;
    for (float thickness : {0.5f, 1.0f, 3.0f}) {
        Look look;
        look.style = kStyleDashedNeon;
        look.glow = 0.0f;
        look.thickness = thickness;
        const Picture p = render({rect(20, 20, 260, 200)}, look);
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

class Marquee : public StyleRectangle {
protected:
    // The rectangle in periods of 25 px, "Marquee" at 0.05 s drawn into `img`; the depths of its two rows.
    std::vector<float> drawRows(FrameUniforms& u, Pixels& img) {
        scene(25.0f);
        u = look(kStyleMarquee);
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
        FrameUniforms u = look(kStyleMarquee);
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
    FrameUniforms u = look(kStyleMarquee);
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
TEST_F(PatternStylesOnTheRectangle, LedSegmentBarsStartEverySlotWithTheirOwnLengthsAndColours) {
    scene(25.0f);
    FrameUniforms u = look(kStyleLedSegments);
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
TEST_F(PatternStylesOnTheRectangle, LedSegmentBarsBlinkFourTimesASecondAndTravelWithThePhase) {
    scene(25.0f);
    FrameUniforms u = look(kStyleLedSegments);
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
TEST_F(PatternStylesOnTheRectangle, LedSegmentsShowTheSecondSidesBarsNearACorner) {
    scene(25.0f);
    FrameUniforms u = look(kStyleLedSegments);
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
    FrameUniforms u = look(kStyleEqualizer);
    u.effect[0] = effectHeight;
    u.effect[2] = react;
    u.effect[3] = audioOn;
    u.motion[1] = 0.8f;
    for (int i = 0; i < kHeldBands; ++i) {
        u.spectrum[i] = band(i);
    }
    return u;
}

class Equalizer : public StyleRectangle {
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
TEST_F(PatternStylesOnTheRectangle, HelixStrandsCrossTwiceAPeriodAndSwapFront) {
    scene(140.0f);
    FrameUniforms u = look(kStyleHelix);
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
TEST_F(PatternStylesOnTheRectangle, LiquidWaveBreathesWhileItsShapeStays) {
    scene(140.0f);
    FrameUniforms u = look(kStyleLiquidWave);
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

} // namespace
} // namespace fx
