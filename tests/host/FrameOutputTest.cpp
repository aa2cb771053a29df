// What the plugin draws, as a host sees it: frames over the source at "Source Mix", or alone with "Frame
// Only"; "FX Opacity" and "Reveal" fade the frames out entirely; every output pixel is a valid
// premultiplied colour; the host's GL state comes back after every frame.
#include "host/FrameRunner.h"
#include "host/GlContext.h"
#include "host/HostSurfaces.h"
#include "host/PluginHost.h"
#include "shell/Glowbound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kPlugin = std::string(GLOWBOUND_BUILD_DIR) + "/Glowbound.so";
const uint8_t kHostContent[4] = {10, 20, 30, 40};
// A 2 x 2 grid of 120 x 68 cells: the cells' centres lie far from every frame and its glow.
constexpr int32_t kWidth = 240, kHeight = 136;

class FrameOutput : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(gl_.create(&error)) << error;
        ASSERT_TRUE(host_.load(kPlugin, &error)) << error;
        ASSERT_TRUE(host_.initialise());
        for (const host::ParamInfo& p : host_.params()) { // also tells the plugin values travel in units
            index_[p.name] = p.index;
        }
        image_ = host::testPattern(kWidth, kHeight);
        ASSERT_TRUE(input_.create(image_, 256, 256));
        ASSERT_TRUE(output_.create(kWidth, kHeight));
        instance_ = host_.instantiate(kWidth, kHeight);
        ASSERT_NE(instance_, nullptr);
        // Every frame shows its own geometry, however slowly this machine builds it.
        ASSERT_TRUE(host_.setHostInfo(instance_, kOfflineHostName, "test"));
        set("Slices", 1.0f); // "Grid"
        set("Grid Columns", 2.0f);
        set("Grid Rows", 2.0f);
        set("Flicker", 0.0f);
        set("Size", 6.0f);
        set("Glow Size", 4.0f);
    }
    void TearDown() override {
        if (instance_ != nullptr) {
            EXPECT_TRUE(host_.deinstantiate(instance_));
        }
        input_.destroy();
        output_.destroy();
        host_.unload();
        gl_.destroy();
    }

    void set(const char* name, float value) {
        ASSERT_EQ(index_.count(name), 1u) << name;
        ASSERT_TRUE(host_.setFloat(instance_, index_[name], value)) << name;
    }

    host::Image frame() { return frameOf(instance_); }

    host::Image frameOf(void* instance) {
        host::FrameRunner runner(host_, instance);
        output_.fill(kHostContent);
        const host::FrameOutcome outcome = runner.process(host::frameInto(output_, &input_));
        EXPECT_EQ(outcome.result, ffgl::kSuccess);
        for (const std::string& fault : outcome.stateFaults) {
            ADD_FAILURE() << "GL state after the frame: " << fault;
        }
        return output_.readBack();
    }

    // Channels further than 1 from the source scaled by `mix`, over the pixels `where` accepts.
    template <class Where> int offSource(const host::Image& out, float mix, Where where) const {
        int off = 0;
        for (int32_t y = 0; y < out.height; ++y) {
            for (int32_t x = 0; x < out.width; ++x) {
                if (!where(x, y)) {
                    continue;
                }
                for (int c = 0; c < 4; ++c) {
                    const int expected = int(image_.pixel(x, y)[c] * mix + 0.5f);
                    off += std::abs(int(out.pixel(x, y)[c]) - expected) > 1 ? 1 : 0;
                }
            }
        }
        return off;
    }

    static bool farFromFrames(int32_t x, int32_t y) {
        const int32_t cx = x % 120, cy = y % 68;
        return cx > 50 && cx < 70 && cy > 24 && cy < 44;
    }

    static void expectPremultiplied(const host::Image& out) {
        for (int32_t y = 0; y < out.height; ++y) {
            for (int32_t x = 0; x < out.width; ++x) {
                const uint8_t* p = out.pixel(x, y);
                ASSERT_TRUE(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]) << "at " << x << "," << y;
            }
        }
    }

    std::map<std::string, uint32_t> index_;
    host::GlContext gl_;
    host::PluginHost host_;
    host::Image image_;
    host::InputTexture input_;
    host::OutputTarget output_;
    void* instance_ = nullptr;
};

TEST_F(FrameOutput, FramesAreDrawnOverTheSource) {
    const host::Image out = frame();
    expectPremultiplied(out);
    EXPECT_EQ(offSource(out, 1.0f, farFromFrames), 0) << "the source shows away from the frames";
    int lit = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            lit += offSource(out, 1.0f, [&](int32_t px, int32_t py) { return px == x && py == y; }) > 0;
        }
    }
    EXPECT_GT(lit, 400) << "the frames change the picture";
}

TEST_F(FrameOutput, FrameOnlyIsTransparentAwayFromFrames) {
    set("Frame Only", 1.0f);
    const host::Image out = frame();
    expectPremultiplied(out);
    int drawn = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint8_t* p = out.pixel(x, y);
            if (farFromFrames(x, y)) {
                ASSERT_EQ(p[0] | p[1] | p[2] | p[3], 0) << "at " << x << "," << y;
            }
            drawn += p[3] > 0;
        }
    }
    EXPECT_GT(drawn, 400);
}

struct FadeCase {
    const char* name;
    const char* param;
    float value;
    bool frameOnly;
    float mix; // the output is the source times this, everywhere
};

const FadeCase kFades[] = {
    {"FxOpacityZero", "FX Opacity", 0.0f, false, 1.0f},
    {"RevealZero", "Reveal", 0.0f, false, 1.0f},
    {"RevealZeroFrameOnly", "Reveal", 0.0f, true, 0.0f},
    {"FxOpacityZeroHalfSource", "FX Opacity", 0.0f, false, 0.5f},
};

TEST_F(FrameOutput, FadedFramesLeaveTheSourceLayerExactly) {
    for (const FadeCase& c : kFades) {
        SCOPED_TRACE(c.name);
        set("FX Opacity", 1.0f);
        set("Reveal", 1.0f);
        set(c.param, c.value);
        set("Frame Only", c.frameOnly ? 1.0f : 0.0f);
        set("Source Mix", c.frameOnly ? 1.0f : c.mix);
        EXPECT_EQ(offSource(frame(), c.mix, [](int32_t, int32_t) { return true; }), 0);
    }
}

TEST_F(FrameOutput, SourceMixHalvesColourAndAlphaUnderTheFrames) {
    set("Source Mix", 0.5f);
    const host::Image out = frame();
    EXPECT_EQ(offSource(out, 0.5f, farFromFrames), 0);
    expectPremultiplied(out);
}

// Style values outside the table draw its ends; options past "Cyber HUD" draw "Cyber HUD".
TEST_F(FrameOutput, StyleValuesOutsideTheTableDrawItsEnds) {
    set("Frame Only", 1.0f);
    const std::pair<float, float> same[] = {{27.4f, 27.0f}, {100.0f, 27.0f}, {-3.0f, 0.0f}};
    set("Speed", 0.0f);
    set("Color Speed", 0.0f);
    for (const auto& [value, style] : same) {
        set("Style", value);
        const host::Image a = frame();
        set("Style", style);
        const host::Image b = frame();
        EXPECT_EQ(a.rgba, b.rgba) << value << " against " << style;
    }
    set("Style", 0.0f);
    const host::Image dashed = frame();
    set("Style", 27.0f);
    EXPECT_NE(dashed.rgba, frame().rgba) << "\"Dashed Neon\" and \"Cyber HUD\" look different";
}

// Frames driven by the host's time: the same times give the same pictures however the frames are paced, a
// standing time holds the animation, and a time the plugin refuses (NaN, negative, huge) leaves the clock
// where it was, so the frames after it are those of a run that never sent it.
TEST_F(FrameOutput, FramesFollowTheHostsTime) {
    set("Frame Only", 1.0f);
    const auto at = [&](void* instance, double t) {
        EXPECT_TRUE(host::FrameRunner(host_, instance).sendTime(t)) << t;
        return frameOf(instance);
    };
    std::vector<host::Image> reference;
    for (int k = 0; k < 6; ++k) {
        reference.push_back(at(instance_, k / 30.0));
    }
    ASSERT_NE(reference[1].rgba, reference[2].rgba) << "the frames do not move with time: nothing to compare";

    void* other = host_.instantiate(kWidth, kHeight);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(host_.setHostInfo(other, kOfflineHostName, "test"));
    for (const auto& [name, index] : index_) {
        if (name != "Preset File" && name != "Name Filter" && name != "Audio FFT") {
            ASSERT_TRUE(host_.setFloat(other, index, host_.getFloat(instance_, index))) << name;
        }
    }
    EXPECT_EQ(at(other, 0.0).rgba, reference[0].rgba);
    std::this_thread::sleep_for(
        std::chrono::milliseconds(700)); // longer than a pause on the plugin's own clock
    EXPECT_EQ(at(other, 1 / 30.0).rgba, reference[1].rgba) << "the wall clock's pause leaks into the frame";
    EXPECT_EQ(at(other, 2 / 30.0).rgba, reference[2].rgba);
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        EXPECT_EQ(at(other, 2 / 30.0).rgba, reference[2].rgba) << "a standing host time moved the frame";
    }
    host::FrameRunner runner(host_, other);
    for (double refused : {std::nan(""), -1.0, 1e300, HUGE_VAL}) {
        EXPECT_FALSE(runner.sendTime(refused)) << refused;
        EXPECT_EQ(frameOf(other).rgba, reference[2].rgba) << "after the refused time " << refused;
    }
    for (int k = 3; k < 6; ++k) {
        EXPECT_EQ(at(other, k / 30.0).rgba, reference[k].rgba) << "frame " << k;
    }
    EXPECT_TRUE(host_.deinstantiate(other));
}

// A live host (one that is not our offline renderer) with "Grid Columns" changed every frame, as an LFO
// would: no frame leaves the GL state changed, and once the value rests the frames settle on exactly the
// picture an offline frame of the same values draws.
TEST_F(FrameOutput, ALiveBurstOfChangesSettlesOnTheNewestOutlines) {
    set("Frame Only", 1.0f);
    set("Speed", 0.0f);
    set("Color Speed", 0.0f);
    set("Grid Columns", 5.0f);
    const host::Image reference = frame(); // offline: this frame's own outlines

    ASSERT_TRUE(host_.setHostInfo(instance_, "Arena", "7.22"));
    for (int i = 0; i < 24; ++i) {
        set("Grid Columns", float(1 + i % 8));
        frame();
    }
    set("Grid Columns", 5.0f);
    host::Image out = frame();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (out.rgba != reference.rgba && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        out = frame();
    }
    EXPECT_EQ(out.rgba, reference.rgba) << "the frames settled on other outlines";
}

} // namespace
