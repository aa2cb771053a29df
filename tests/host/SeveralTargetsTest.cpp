// One instance drawn into several targets, as hosts do (the output, a smaller preview, a thumbnail), by the
// real plugin under a live host's frame budget, with geometry builds held past that budget at a gate
// (GatedGlowbound): each target draws exactly what an instance drawn alone at its size draws, frame after
// frame, and a target whose size changed while a build runs never shows outlines at the wrong place.
#include "host/FrameRunner.h"
#include "host/GlContext.h"
#include "host/HostSurfaces.h"
#include "host/PluginHost.h"
#include "tests/fixtures/GatedGeometryControl.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kPlugin = std::string(GLOWBOUND_BUILD_DIR) + "/GatedGlowbound.so";
const uint8_t kHostContent[4] = {10, 20, 30, 40};

struct Size {
    int32_t width;
    int32_t height;
};

std::string nameOf(const Size& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// Pixels with some light (the frames are drawn alone, over transparency).
int litPixels(const host::Image& image) {
    int lit = 0;
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
        lit += image.rgba[i] > 8 ? 1 : 0;
    }
    return lit;
}

class SeveralTargets : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(gl_.create(&error)) << error;
        ASSERT_TRUE(host_.load(kPlugin, &error)) << error;
        library_ = dlopen(kPlugin.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(library_, nullptr);
        hold_ = reinterpret_cast<GatedGeometryHoldFn>(dlsym(library_, "gatedGeometryHold"));
        started_ = reinterpret_cast<GatedGeometryCountFn>(dlsym(library_, "gatedGeometryStarted"));
        ended_ = reinterpret_cast<GatedGeometryCountFn>(dlsym(library_, "gatedGeometryEnded"));
        waitForEnded_ = reinterpret_cast<GatedGeometryWaitFn>(dlsym(library_, "gatedGeometryWaitForEnded"));
        ASSERT_TRUE(hold_ && started_ && ended_ && waitForEnded_);
        ASSERT_TRUE(host_.initialise());
        for (const host::ParamInfo& p : host_.params()) { // also tells the plugin values travel in units
            index_[p.name] = p.index;
        }
        ASSERT_TRUE(input_.create(host::testPattern(64, 64)));
    }
    void TearDown() override {
        if (hold_) {
            hold_(false); // no build may stay held while the library goes
        }
        for (void* instance : instances_) {
            EXPECT_TRUE(host_.deinstantiate(instance));
        }
        targets_.clear();
        input_.destroy();
        host_.unload();
        if (library_) {
            dlclose(library_);
        }
        gl_.destroy();
    }

    // An instance under a live host (it waits 2 ms for changed geometry), drawing still frames alone.
    void* instance() {
        void* instance = host_.instantiate(320, 180);
        EXPECT_NE(instance, nullptr);
        instances_.push_back(instance);
        EXPECT_TRUE(host_.setHostInfo(instance, "Arena", "7.22"));
        set(instance, "Frame Only", 1.0f);
        set(instance, "Speed", 0.0f);
        set(instance, "Color Speed", 0.0f);
        set(instance, "Flicker", 0.0f);
        set(instance, "Slices", 1.0f); // "Grid"
        set(instance, "Grid Columns", 3.0f);
        set(instance, "Grid Rows", 2.0f);
        set(instance, "Corner Radius", 12.0f);
        return instance;
    }

    void set(void* instance, const char* name, float value) {
        ASSERT_EQ(index_.count(name), 1u) << name;
        ASSERT_TRUE(host_.setFloat(instance, index_[name], value)) << name;
    }

    host::OutputTarget& target(const Size& size) {
        std::unique_ptr<host::OutputTarget>& t = targets_[nameOf(size)];
        if (!t) {
            t = std::make_unique<host::OutputTarget>();
            EXPECT_TRUE(t->create(size.width, size.height));
        }
        return *t;
    }

    host::Image frame(void* instance, const Size& size) {
        host::OutputTarget& output = target(size);
        host::FrameRunner runner(host_, instance);
        output.fill(kHostContent);
        const host::FrameOutcome outcome = runner.process(host::frameInto(output, &input_));
        EXPECT_EQ(outcome.result, ffgl::kSuccess);
        for (const std::string& fault : outcome.stateFaults) {
            ADD_FAILURE() << "GL state after the frame: " << fault;
        }
        return output.readBack();
    }

    // `frames` frames of the shared instance into every target in turn, each beside a frame of that size's
    // own instance: they must be equal. Gives the shared instance's last frame of each target.
    std::vector<host::Image> rounds(void* shared, const std::vector<void*>& alone,
                                    const std::vector<Size>& sizes, int frames, const char* when) {
        std::vector<host::Image> last(sizes.size());
        for (int f = 0; f < frames; ++f) {
            for (size_t t = 0; t < sizes.size(); ++t) {
                last[t] = frame(shared, sizes[t]);
                const host::Image reference = frame(alone[t], sizes[t]);
                EXPECT_TRUE(last[t].rgba == reference.rgba)
                    << when << ": frame " << f << " into " << nameOf(sizes[t])
                    << " differs from the instance "
                    << "drawn alone (" << litPixels(last[t]) << " lit pixels instead of "
                    << litPixels(reference) << ")";
            }
        }
        return last;
    }

    host::GlContext gl_;
    host::PluginHost host_;
    void* library_ = nullptr;
    GatedGeometryHoldFn hold_ = nullptr;
    GatedGeometryCountFn started_ = nullptr;
    GatedGeometryCountFn ended_ = nullptr;
    GatedGeometryWaitFn waitForEnded_ = nullptr;
    std::map<std::string, uint32_t> index_;
    host::InputTexture input_;
    std::map<std::string, std::unique_ptr<host::OutputTarget>> targets_;
    std::vector<void*> instances_;

    // Rounds of frames while a change of "Grid Columns" to `columns` is held at the gate, then after its
    // builds ended: the older outlines first, the new ones after, on every target, as on the instances drawn
    // alone. Once built, frames hand nothing to the worker: no size's request replaces another's.
    void change(void* shared, const std::vector<void*>& alone, const std::vector<Size>& sizes,
                float columns) {
        const std::vector<host::Image> before = rounds(shared, alone, sizes, 1, "before the change");
        hold_(true);
        set(shared, "Grid Columns", columns);
        for (void* a : alone) {
            set(a, "Grid Columns", columns);
        }
        const int started = started_();
        const int ended = ended_();
        const std::vector<host::Image> held = rounds(shared, alone, sizes, 2, "change held");
        for (size_t t = 0; t < sizes.size(); ++t) {
            EXPECT_TRUE(held[t].rgba == before[t].rgba)
                << "the older outlines are drawn while the change builds";
        }
        const int builds =
            int(sizes.size() + alone.size()); // one per size of the shared instance, one per alone
        hold_(false);
        ASSERT_TRUE(waitForEnded_(ended + builds, 10000)) << "the change's builds never ended";
        const std::vector<host::Image> changed = rounds(shared, alone, sizes, 2, "changed");
        for (size_t t = 0; t < sizes.size(); ++t) {
            EXPECT_GT(litPixels(changed[t]), 0);
            EXPECT_FALSE(changed[t].rgba == before[t].rgba) << "the change shows";
        }
        EXPECT_EQ(started_(), started + builds) << "builds ran that no frame asked for";
    }
};

// The output and a preview, then with a thumbnail too: frames into each target alternate, builds are held
// past the budget, and a parameter changes on the way. Every frame of every target equals the frame an
// instance drawn only at that size draws at the same point: nothing while the first builds are held, the
// outlines from the first frame after they end, the older outlines while a change's builds are held, the new
// ones after.
TEST_F(SeveralTargets, EachTargetDrawsWhatItWouldDrawAlone) {
    const std::vector<Size> sizes = {{320, 180}, {160, 90}, {96, 54}};
    void* shared = instance();
    std::vector<void*> alone;
    for (size_t t = 0; t < sizes.size(); ++t) {
        alone.push_back(instance());
    }
    {
        SCOPED_TRACE("output and preview");
        const std::vector<Size> two(sizes.begin(), sizes.begin() + 2);
        const std::vector<void*> twoAlone(alone.begin(), alone.begin() + 2);
        hold_(true);
        const int ended = ended_();
        for (const host::Image& image : rounds(shared, twoAlone, two, 2, "first builds held")) {
            EXPECT_EQ(litPixels(image), 0);
        }
        hold_(false);
        ASSERT_TRUE(waitForEnded_(ended + 4, 10000)) << "the first builds never ended";
        const int started = started_();
        for (const host::Image& image : rounds(shared, twoAlone, two, 2, "built")) {
            EXPECT_GT(litPixels(image), 0);
        }
        EXPECT_EQ(started_(), started) << "frames of unchanged geometry started builds";
        change(shared, twoAlone, two, 4.0f);
    }
    {
        SCOPED_TRACE("output, preview and thumbnail");
        // The thumbnail's first tables (until then the shared instance shows the preview's, scaled to it).
        set(alone[2], "Grid Columns", 4.0f);
        const int ended = ended_();
        frame(shared, sizes[2]);
        frame(alone[2], sizes[2]);
        ASSERT_TRUE(waitForEnded_(ended + 2, 10000));
        rounds(shared, alone, sizes, 2, "built");
        change(shared, alone, sizes, 5.0f);
    }
}

// Light in `frame` (a target of another size) only where the tables' own picture `own` has light near the
// same place, scaled: the pixel's centre mapped into `own`, within `reach` px of it.
int misplacedPixels(const host::Image& frame, const host::Image& own, int reach) {
    int misplaced = 0;
    const float sx = float(own.width) / float(frame.width), sy = float(own.height) / float(frame.height);
    for (int32_t y = 0; y < frame.height; ++y) {
        for (int32_t x = 0; x < frame.width; ++x) {
            if (frame.pixel(x, y)[3] <= 8) {
                continue;
            }
            const int cx = int((float(x) + 0.5f) * sx), cy = int((float(y) + 0.5f) * sy);
            bool near = false;
            for (int oy = cy - reach; oy <= cy + reach && !near; ++oy) {
                for (int ox = cx - reach; ox <= cx + reach && !near; ++ox) {
                    near =
                        ox >= 0 && oy >= 0 && ox < own.width && oy < own.height && own.pixel(ox, oy)[3] > 0;
                }
            }
            misplaced += near ? 0 : 1;
        }
    }
    return misplaced;
}

// A target resized while its new geometry is held at the gate shows the outlines of the size drawn before,
// each where that size's picture has it, scaled to the target: smaller, larger, and of another shape. Once
// built, it draws what an instance of the new size draws.
TEST_F(SeveralTargets, AResizedTargetShowsTheOlderOutlinesInTheirPlace) {
    const Size before{320, 180};
    for (const Size after : {Size{160, 90}, Size{480, 270}, Size{200, 200}}) {
        SCOPED_TRACE(nameOf(after));
        void* resized = instance();
        void* reference = instance();
        const int endedBefore = ended_();
        frame(resized, before);
        ASSERT_TRUE(waitForEnded_(endedBefore + 1, 10000));
        const host::Image own = frame(resized, before);
        ASSERT_GT(litPixels(own), 0);

        hold_(true);
        for (int f = 0; f < 3; ++f) {
            const host::Image meanwhile = frame(resized, after);
            const int lit = litPixels(meanwhile);
            const float area = float(after.width * after.height) / float(before.width * before.height);
            EXPECT_GT(float(lit), 0.5f * area * float(litPixels(own)))
                << "frame " << f << ": the outlines go";
            const int reach = int(std::max(float(before.width) / float(after.width), 1.0f)) + 2;
            EXPECT_EQ(misplacedPixels(meanwhile, own, reach), 0) << "frame " << f << ": " << lit << " lit";
        }
        frame(reference, after);
        const int endedHeld = ended_();
        hold_(false);
        ASSERT_TRUE(waitForEnded_(endedHeld + 2, 10000));
        EXPECT_TRUE(frame(resized, after).rgba == frame(reference, after).rgba)
            << "once built, the resized target draws its own outlines";
    }
}

} // namespace
