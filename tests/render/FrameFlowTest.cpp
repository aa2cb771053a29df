// The frame flow of a plugin built on FxPlugin, through the headless host on a real GL context: entry
// checks, the first-use set-up and its failures, OnRender or the pass-through, the clock, beat and audio
// the hooks see, the host's GL state after every frame, and the release of every GL object.
#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/FrameRunner.h"
#include "host/GlContext.h"
#include "host/HostSurfaces.h"
#include "host/PluginHost.h"
#include "tests/fixtures/FrameFlowControl.h"

namespace {

// Both libraries are opened by path at run time, so what the tests learn of a plugin comes through
// the host's calls, the pixels drawn and, for the test plugin, its control block.
const std::string kFlowPlugin = std::string(GLOWBOUND_BUILD_DIR) + "/FrameFlowPlugin.so";
const std::string kGlowbound = std::string(GLOWBOUND_BUILD_DIR) + "/Glowbound.so";

constexpr uint32_t kFftIndex = 1; // the test plugin declares one row, then "Audio FFT"
// The output is filled with this before a frame. It differs from transparent black, so "drew
// nothing" can be told from "cleared the output", and its four channels differ from one another.
const uint8_t kHostContent[4] = {10, 20, 30, 40};

// How many pixels of two images differ; the first difference is described in `where`.
int differingPixels(const host::Image& a, const host::Image& b, std::string* where) {
    // Images of different sizes count as one more than the pixels of `a`, so the answer cannot be
    // 0 even when `a` is empty: a 48 x 32 image gives 1537. This check also keeps the loops below
    // from reading outside `b`.
    if (a.width != b.width || a.height != b.height) {
        *where = "sizes differ";
        return a.width * a.height + 1;
    }
    int count = 0;
    for (int32_t y = 0; y < a.height; ++y) {
        for (int32_t x = 0; x < a.width; ++x) {
            const uint8_t* p = a.pixel(x, y);
            const uint8_t* q = b.pixel(x, y);
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2] || p[3] != q[3]) {
                // The count goes up for each differing pixel, but `where` is written for the first
                // one alone. When the images are equal it stays as the caller passed it.
                if (count++ == 0) {
                    *where = "first at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                             std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) +
                             " " + std::to_string(p[3]) + " vs " + std::to_string(q[0]) + " " +
                             std::to_string(q[1]) + " " + std::to_string(q[2]) + " " + std::to_string(q[3]);
                }
            }
        }
    }
    return count;
}

// An exact comparison with no tolerance, four bytes to a pixel. An image with no pixels passes.
bool everyPixelIs(const host::Image& image, const uint8_t rgba[4]) {
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) {
            if (image.rgba[i + c] != rgba[c]) {
                return false;
            }
        }
    }
    return true;
}

// One plugin library loaded into a host with a GL context, an input and an output.
class HostedPlugin : public testing::Test {
protected:
    // The context comes first, because textures and the instance need it. The output has the
    // image's size, which lets a pass-through be compared pixel by pixel, while a hardware size of
    // 0 means the image's own. A failed ASSERT here leaves this helper but not the test that
    // called it.
    void load(const std::string& path, int32_t width = 48, int32_t height = 32, int32_t hardwareWidth = 0,
              int32_t hardwareHeight = 0) {
        std::string error;
        ASSERT_TRUE(gl_.create(&error)) << error;
        ASSERT_TRUE(host_.load(path, &error)) << error;
        ASSERT_TRUE(host_.initialise());
        image_ = host::testPattern(width, height);
        ASSERT_TRUE(input_.create(image_, hardwareWidth, hardwareHeight));
        ASSERT_TRUE(output_.create(width, height));
        output_.fill(kHostContent);
        instance_ = host_.instantiate(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        ASSERT_NE(instance_, nullptr);
    }

    // The instance, the textures and the library go while the context still exists, so the context
    // is destroyed last. A test that ends its instance itself must set `instance_` to null, or it
    // would be released a second time here.
    void TearDown() override {
        if (instance_ != nullptr) {
            EXPECT_TRUE(host_.deinstantiate(instance_));
            instance_ = nullptr;
        }
        input_.destroy();
        output_.destroy();
        host_.unload();
        gl_.destroy();
    }

    host::FrameRequest request() const { return host::frameInto(output_, &input_); }

    // One frame; the host's GL state must come back as a host expects, whatever the frame did.
    uint32_t frame(const host::FrameRequest& r) {
        // A new runner serves each frame. The runners that tests make to send beat, spectrum or
        // time share just the host and the instance with this one, so what they send has to reach
        // the frame through those.
        host::FrameOutcome outcome = host::FrameRunner(host_, instance_).process(r);
        for (const std::string& fault : outcome.stateFaults) {
            // A fault is reported without ending the test, so one frame can list several and its
            // result still reaches the caller.
            ADD_FAILURE() << "GL state after the frame: " << fault;
        }
        return outcome.result;
    }
    uint32_t frame() { return frame(request()); }

    host::GlContext gl_;
    host::PluginHost host_;
    host::Image image_;
    host::InputTexture input_;
    host::OutputTarget output_;
    void* instance_ = nullptr;
};

class FrameFlow : public HostedPlugin {
protected:
    void SetUp() override {
        // The control block lives in the library: steer it before the instance exists.
        void* lib = dlopen(kFlowPlugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        // Stored before the lookups that may end the set-up early: GoogleTest calls TearDown after
        // a failed SetUp too, and the handle is then still closed.
        library_ = lib;
        auto control = reinterpret_cast<FrameFlowControlFn>(dlsym(lib, "frameFlowControl"));
        ASSERT_NE(control, nullptr);
        // The block is reset right after it is found. dlclose does not promise to unload a
        // library, so counts and switches from an earlier test could otherwise still be in its
        // static data.
        control_ = control();
        *control_ = FrameFlowControl{};
    }

    // The base goes first, since ending the instance runs plugin code that writes to the control
    // block. This fixture's own handle keeps the library, and with it `control_`, in place until
    // then.
    void TearDown() override {
        HostedPlugin::TearDown();
        if (library_ != nullptr) {
            dlclose(library_);
        }
    }

    // Byte for byte, also when the hardware texture is larger than the image: a pass-through that
    // sampled the unused margin or blended neighbouring texels would fail.
    void expectInputCopied() {
        std::string where;
        EXPECT_EQ(differingPixels(output_.readBack(), image_, &where), 0) << where;
    }

    void expectRendered() { EXPECT_TRUE(everyPixelIs(output_.readBack(), kRenderColor)); }

    void* library_ = nullptr;
    FrameFlowControl* control_ = nullptr;
};

// ---- entry checks ------------------------------------------------------------------------------------

struct EntryCase {
    // A case starts from a request that would succeed and breaks one thing in it, so the refusal
    // can have no other cause.
    const char* name;
    std::function<void(host::FrameRequest&)> spoil;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages.
// Without it the struct would be shown as raw bytes.
void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

const EntryCase kEntryCases[] = {
    {"NoInputs", [](host::FrameRequest& r) { r.inputCount = 0; }},
    {"FirstInputMissing", [](host::FrameRequest& r) { r.inputPresent = false; }},
    {"HandleZero", [](host::FrameRequest& r) { r.input.handle = 0; }},
    {"ViewportWidthZero", [](host::FrameRequest& r) { r.viewport[2] = 0; }},
    {"ViewportHeightZero", [](host::FrameRequest& r) { r.viewport[3] = 0; }},
};

class EntryChecks : public FrameFlow, public testing::WithParamInterface<EntryCase> {};

TEST_P(EntryChecks, FailWithoutDrawingOrAdvancingTheClock) {
    load(kFlowPlugin);
    host::FrameRequest bad = request();
    GetParam().spoil(bad);
    for (int i = 0; i < 3; ++i) {
        // The plugin's clock moves on before each refused frame. The good frame after them must
        // still be the first one, with index 0, reset set and time 0; had the refused frames
        // counted, its index would be 3.
        control_->clockNow += 0.01;
        EXPECT_EQ(frame(bad), ffgl::kFail);
    }
    EXPECT_TRUE(everyPixelIs(output_.readBack(), kHostContent)) << "a refused frame draws nothing";
    EXPECT_EQ(control_->renderCalls, 0);
    EXPECT_EQ(control_->glInitCalls, 0) << "the set-up waits for a frame that passes the checks";

    ASSERT_EQ(frame(), ffgl::kSuccess);
    EXPECT_EQ(control_->lastFrame.frameIndex, 0);
    EXPECT_TRUE(control_->lastFrame.reset);
    EXPECT_EQ(control_->lastFrame.time, 0.0);
}

INSTANTIATE_TEST_SUITE_P(FrameFlow, EntryChecks, testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The record's pointer is null while the instance is a good one. The call goes straight to the
// host, as a runner would supply a record, so the GL state is not checked here.
TEST_F(FrameFlow, MissingFrameRecordFails) {
    load(kFlowPlugin);
    EXPECT_EQ(
        host::PluginHost::low(host_.call(ffgl::ProcessOpenGL, static_cast<const void*>(nullptr), instance_)),
        ffgl::kFail);
    EXPECT_EQ(control_->renderCalls, 0);
}

struct GapCase {
    const char* name;
    double refusedAt;  // a refused frame, after the first good one at 100
    double nextGoodAt; // the next good frame
    float dt;
    bool reset;
};

void PrintTo(const GapCase& c, std::ostream* os) {
    *os << c.name;
}

// In the first case 100 to 100.05 gives dt 0.05; measured from the refused frame at 100.02 it
// would be 0.03. In the second the gap since the last good frame is 0.9 s, so the frame resets and
// dt is held to 0.1.
const GapCase kGapCases[] = {
    {"ShortGapContinues", 100.02, 100.05, 0.05f, false},
    {"GapBeyondAPauseResets", 100.5, 100.9, 0.1f, true},
};

class RefusedFrameGap : public FrameFlow, public testing::WithParamInterface<GapCase> {};

TEST_P(RefusedFrameGap, NextGoodFrameMeasuresFromTheLastGoodOne) {
    const GapCase& c = GetParam();
    load(kFlowPlugin);
    control_->clockNow = 100.0;
    ASSERT_EQ(frame(), ffgl::kSuccess);
    host::FrameRequest bad = request();
    bad.inputCount = 0;
    control_->clockNow = c.refusedAt;
    ASSERT_EQ(frame(bad), ffgl::kFail);
    control_->clockNow = c.nextGoodAt;
    ASSERT_EQ(frame(), ffgl::kSuccess);
    EXPECT_NEAR(control_->lastFrame.dt, c.dt, 1e-6);
    EXPECT_EQ(control_->lastFrame.reset, c.reset);
    // A refused frame takes no index, and a reset does not start the count again, so the second
    // good frame is number 1 in both cases.
    EXPECT_EQ(control_->lastFrame.frameIndex, 1);
}

INSTANTIATE_TEST_SUITE_P(FrameFlow, RefusedFrameGap, testing::ValuesIn(kGapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what the hooks see ------------------------------------------------------------------------------

TEST_F(FrameFlow, OnRenderSeesInputViewportClockBeatAndAudio) {
    load(kFlowPlugin, 48, 32, 64, 40);
    host::FrameRunner runner(host_, instance_);
    ASSERT_TRUE(runner.sendBeat(128.0f, 0.25f));
    ASSERT_TRUE(runner.sendSpectrum(kFftIndex, std::vector<float>(2048, 0.5f)));
    control_->clockNow = 100.0;
    ASSERT_EQ(frame(), ffgl::kSuccess);
    control_->clockNow = 100.0 + 1.0 / 60;
    ASSERT_EQ(frame(), ffgl::kSuccess);
    expectRendered();

    // This is a reference into the control block, so it shows the latest frame rendered, here the
    // second. The first frame has no earlier one to measure from, which is why two are drawn
    // before dt is checked.
    const fx::FrameContext& f = control_->lastFrame;
    EXPECT_EQ(control_->renderCalls, 2);
    EXPECT_EQ(f.inputTexture, input_.id());
    // The image fills 48 of 64 texels across and 32 of 40 up, so the largest coordinates are 0.75
    // and 0.8. The texture size given to the hook is the image's, not the hardware's.
    EXPECT_FLOAT_EQ(f.maxUV[0], 48.0f / 64.0f);
    EXPECT_FLOAT_EQ(f.maxUV[1], 32.0f / 40.0f);
    EXPECT_EQ(f.textureSize[0], 48u);
    EXPECT_EQ(f.textureSize[1], 32u);
    EXPECT_EQ(f.viewport[2], 48);
    EXPECT_EQ(f.viewport[3], 32);
    EXPECT_EQ(f.hostFbo, output_.framebuffer());
    EXPECT_EQ(f.frameIndex, 1);
    EXPECT_FALSE(f.reset);
    EXPECT_NEAR(f.dt, 1.0 / 60, 1e-6);
    EXPECT_NEAR(f.time, 1.0 / 60, 1e-6);
    EXPECT_EQ(f.bpm, 128.0f);
    // The phase sent was a quarter of a bar, and 0.25 x 4 beats is 1. At 128 bpm the 1/60 s
    // between the frames would add about 0.036 beat, so the beat stays where the host last put it.
    EXPECT_NEAR(f.beat, 1.0, 1e-6);
    EXPECT_TRUE(f.audioActive);
    // A flat spectrum of 0.5 arrives as exactly 1, so the levels given to the hook are not the raw
    // bin values.
    EXPECT_EQ(f.bass, 1.0f);
    EXPECT_EQ(f.bands[31], 1.0f);
}

// The plugin runs on its own clock until the host sends a time; from then on the host's times step it, by the
// same rules. A time the clock cannot take is refused and changes nothing: the next frame measures from the
// last time taken.
TEST_F(FrameFlow, TheHostsTimeStepsTheClockOnceSent) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Step {
        const char* what;
        bool send;
        double hostTime;
        // What sendTime must answer. It is not looked at in the steps that send nothing.
        bool taken;
        double ownClock; // the plugin's monotonic clock: not read once a host time was taken
        float dt;
        bool reset;
        double time;
    };
    // The order matters, as each step goes on from the clock the ones before it left. After the
    // seek back to 0.01, a host time 1/60 later adds half of 1/30, so the total goes from 0.02 +
    // 2/30 to 0.02 + 2.5/30. The own clock leaps to 500 once host times are taken, so reading it
    // by mistake would show in dt or reset.
    const Step steps[] = {
        {"own clock, first frame", false, 0, false, 100.0, 0.0f, true, 0.0},
        {"own clock", false, 0, false, 100.02, 0.02f, false, 0.02},
        {"first host time: no step across clocks", true, 0.0, true, 100.04, 0.0f, false, 0.02},
        {"host time steps", true, 1.0 / 30, true, 500.0, 1.0f / 30, false, 0.02 + 1.0 / 30},
        {"host time stands: the clock holds", true, 1.0 / 30, true, 501.0, 0.0f, false, 0.02 + 1.0 / 30},
        {"NaN refused", true, nan, false, 502.0, 0.0f, false, 0.02 + 1.0 / 30},
        {"negative refused", true, -1.0, false, 503.0, 0.0f, false, 0.02 + 1.0 / 30},
        {"huge refused", true, 1e300, false, 504.0, 0.0f, false, 0.02 + 1.0 / 30},
        {"infinite refused", true, inf, false, 505.0, 0.0f, false, 0.02 + 1.0 / 30},
        {"on from the last time taken", true, 2.0 / 30, true, 506.0, 1.0f / 30, false, 0.02 + 2.0 / 30},
        {"no time sent: the last one holds", false, 0, false, 600.0, 0.0f, false, 0.02 + 2.0 / 30},
        {"seek back: no step", true, 0.01, true, 601.0, 0.0f, false, 0.02 + 2.0 / 30},
        {"on from the new time", true, 0.01 + 1.0 / 60, true, 602.0, 1.0f / 60, false, 0.02 + 2.5 / 30},
    };
    load(kFlowPlugin);
    host::FrameRunner runner(host_, instance_);
    int64_t frames = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.send) {
            EXPECT_EQ(runner.sendTime(s.hostTime), s.taken);
        }
        control_->clockNow = s.ownClock;
        ASSERT_EQ(frame(), ffgl::kSuccess);
        const fx::FrameContext& f = control_->lastFrame;
        EXPECT_NEAR(f.dt, s.dt, 1e-6);
        EXPECT_EQ(f.reset, s.reset);
        EXPECT_NEAR(f.time, s.time, 1e-9);
        // The index goes up by one on every step, also where the clock holds and dt is 0.
        EXPECT_EQ(f.frameIndex, frames++);
    }
}

TEST_F(FrameFlow, OutOfRangeTempoFallsBackAndSilenceIsStillAnalysed) {
    load(kFlowPlugin);
    host::FrameRunner runner(host_, instance_);
    ASSERT_TRUE(runner.sendBeat(0.0f, 0.0f));
    ASSERT_EQ(frame(), ffgl::kSuccess);
    EXPECT_EQ(control_->lastFrame.bpm, 120.0f);
    // No spectrum was sent, so this flag says that audio is being analysed, not that there is
    // sound. The bass is then exactly 0.
    EXPECT_TRUE(control_->lastFrame.audioActive);
    EXPECT_EQ(control_->lastFrame.bass, 0.0f);
}

TEST_F(FrameFlow, HardwareSizeZeroCountsAsTheImageSize) {
    load(kFlowPlugin);
    host::FrameRequest r = request();
    // Dividing the image's 48 pixels by a hardware width of 0 would give no usable coordinate, so
    // the missing size is taken as the image's and both limits become 1.
    r.input.hardwareWidth = 0;
    r.input.hardwareHeight = 0;
    ASSERT_EQ(frame(r), ffgl::kSuccess);
    EXPECT_EQ(control_->lastFrame.maxUV[0], 1.0f);
    EXPECT_EQ(control_->lastFrame.maxUV[1], 1.0f);
}

// ---- first-use set-up and the pass-through -----------------------------------------------------------

struct FallbackCase {
    const char* name;
    int initMode;
    int32_t hardwareWidth, hardwareHeight; // 0: the image's own size
};

void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.name;
}

// Mode 1 makes the hook's set-up answer false and mode 2 makes it throw; both must end the same
// way. The 100 x 33 texture gives limits of 0.48 and 32/33, so the exact copy is also tried with
// sizes that are not powers of two.
const FallbackCase kFallbackCases[] = {
    {"InitAnswersFalse", 1, 0, 0},
    {"InitThrows", 2, 0, 0},
    {"InitAnswersFalseWithLargerHardwareTexture", 1, 64, 64},
    {"InitThrowsWithLargerHardwareTexture", 2, 100, 33},
};

class SetUpFailure : public FrameFlow, public testing::WithParamInterface<FallbackCase> {};

TEST_P(SetUpFailure, PassesTheExactInputThroughForGood) {
    const FallbackCase& c = GetParam();
    control_->initMode = c.initMode;
    load(kFlowPlugin, 48, 32, c.hardwareWidth, c.hardwareHeight);
    for (int i = 0; i < 3; ++i) {
        control_->clockNow += 0.02;
        // Refilled each time, so every one of the three frames has to copy the input itself and
        // cannot pass on what the frame before it left.
        output_.fill(kHostContent);
        ASSERT_EQ(frame(), ffgl::kSuccess);
        expectInputCopied();
    }
    EXPECT_EQ(control_->glInitCalls, 1) << "the set-up is not retried";
    EXPECT_EQ(control_->glDeinitCalls, 1) << "what the failed set-up made is released at once";
    EXPECT_EQ(control_->renderCalls, 0);
    EXPECT_FALSE(glIsTexture(control_->hookTexture));
    EXPECT_FALSE(glIsProgram(control_->hookProgram));
}

INSTANTIATE_TEST_SUITE_P(FrameFlow, SetUpFailure, testing::ValuesIn(kFallbackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed hook set-up still leaves the pass-through, but here the input does not reach the output
// either: it is cleared, and the frame still answers success. The hook's release is called
// although its set-up was not, so it has to cope with nothing made.
TEST_F(FrameFlow, WithoutTheCompositeProgramEveryFrameIsTransparent) {
    control_->failShaderCreation = true;
    load(kFlowPlugin);
    const uint8_t transparent[4] = {0, 0, 0, 0};
    for (int i = 0; i < 2; ++i) {
        output_.fill(kHostContent);
        ASSERT_EQ(frame(), ffgl::kSuccess);
        EXPECT_TRUE(everyPixelIs(output_.readBack(), transparent));
    }
    EXPECT_EQ(control_->glInitCalls, 0) << "OnGLInit needs the composite program";
    EXPECT_EQ(control_->glDeinitCalls, 1);
    EXPECT_EQ(control_->compositeProgram, 0u);
}

TEST_F(FrameFlow, ThrowingOnRenderPassesThatFrameThroughOnly) {
    // Calls are counted from 0, so the second frame is the one that throws.
    control_->throwOnRenderCall = 1;
    load(kFlowPlugin, 40, 24, 64, 32);
    ASSERT_EQ(frame(), ffgl::kSuccess);
    expectRendered();
    // The expected picture changes with each frame, from the render colour to the input and back,
    // so the output needs no refill between them. The call that throws is counted among the three.
    ASSERT_EQ(frame(), ffgl::kSuccess);
    expectInputCopied();
    ASSERT_EQ(frame(), ffgl::kSuccess);
    expectRendered();
    EXPECT_EQ(control_->renderCalls, 3);
}

TEST_F(FrameFlow, DeinitThrowingIsContained) {
    control_->deinitThrows = true;
    control_->initMode = 1;
    load(kFlowPlugin);
    ASSERT_EQ(frame(), ffgl::kSuccess);
    expectInputCopied();
    EXPECT_TRUE(host_.deinstantiate(instance_));
    instance_ = nullptr;
    // Once right after the failed set-up and once when the instance ends. Both calls throw, and
    // neither exception may reach the host.
    EXPECT_EQ(control_->glDeinitCalls, 2);
}

// ---- release -----------------------------------------------------------------------------------------

TEST_F(FrameFlow, NoGlObjectOutlivesTheInstance) {
    control_->throwOnRenderCall = 1; // one pass-through, so the full-screen vertex array has been used
    load(kFlowPlugin);
    ASSERT_EQ(frame(), ffgl::kSuccess);
    ASSERT_EQ(frame(), ffgl::kSuccess);
    // A copy keeps the object names for the checks below, whatever the release does to the control
    // block.
    FrameFlowControl made = *control_;
    // Asserted alive before the release, because the glIs queries also answer false for a name
    // that was never made.
    ASSERT_TRUE(glIsVertexArray(made.fullscreenVao));
    ASSERT_TRUE(glIsProgram(made.compositeProgram));
    ASSERT_TRUE(glIsTexture(made.hookTexture));
    ASSERT_TRUE(host_.deinstantiate(instance_));
    instance_ = nullptr;
    EXPECT_EQ(control_->glDeinitCalls, 1);
    EXPECT_FALSE(glIsVertexArray(made.fullscreenVao));
    EXPECT_FALSE(glIsProgram(made.compositeProgram));
    EXPECT_FALSE(glIsProgram(made.hookProgram));
    EXPECT_FALSE(glIsTexture(made.hookTexture));
    EXPECT_FALSE(glIsFramebuffer(made.hookFramebuffer));
    EXPECT_FALSE(glIsVertexArray(made.hookVertexArray));
    EXPECT_FALSE(glIsBuffer(made.hookBuffer));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "DeInitGL leaves no error behind";
}

// The hook's release runs once even with no set-up before it.
TEST_F(FrameFlow, InstanceGoneBeforeItsFirstFrameStillReleasesItsHook) {
    load(kFlowPlugin);
    ASSERT_TRUE(host_.deinstantiate(instance_));
    instance_ = nullptr;
    EXPECT_EQ(control_->glInitCalls, 0);
    EXPECT_EQ(control_->glDeinitCalls, 1);
}

TEST_F(FrameFlow, WithoutAGlContextNoInstanceIsCreated) {
    // load() would make a context first, so its other steps are repeated here without one.
    // `instance_` stays null, and TearDown has no instance to release.
    std::string error;
    ASSERT_TRUE(host_.load(kFlowPlugin, &error)) << error;
    ASSERT_TRUE(host_.initialise());
    EXPECT_EQ(host_.instantiate(32, 32), nullptr);
}

// ---- the Glowbound library itself --------------------------------------------------------------------

class GlowboundFrames : public HostedPlugin {};

TEST_F(GlowboundFrames, FramesRunAndHandTheStateBack) {
    load(kGlowbound, 64, 36, 128, 64);
    host::FrameRunner runner(host_, instance_);
    ASSERT_TRUE(runner.sendBeat(124.0f, 0.5f));
    // 48 is the host index of this library's spectrum row; in the test plugin it is 1.
    ASSERT_TRUE(runner.sendSpectrum(48, std::vector<float>(2048, 0.1f)));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frame(), ffgl::kSuccess);
    }
    // The refused frame also goes through frame(), so the host's GL state is checked on that path
    // too.
    host::FrameRequest bad = request();
    bad.input.handle = 0;
    EXPECT_EQ(frame(bad), ffgl::kFail);
}

// Every GL object alive in the context, as "kind name", among the first names GL hands out (drivers give the
// lowest free names, and a test context holds few objects).
std::set<std::string> aliveGlObjects() {
    // Objects with higher names are not seen. For kinds such as textures and buffers, a name that
    // was generated but not yet bound does not count as an object either. The search starts at 1,
    // since 0 names no object.
    constexpr GLuint kProbedNames = 4096;
    using IsKind = GLboolean (*)(GLuint);
    const std::pair<const char*, IsKind> kinds[] = {
        {"texture", [](GLuint n) { return glIsTexture(n); }},
        {"buffer", [](GLuint n) { return glIsBuffer(n); }},
        {"vertex array", [](GLuint n) { return glIsVertexArray(n); }},
        {"framebuffer", [](GLuint n) { return glIsFramebuffer(n); }},
        {"renderbuffer", [](GLuint n) { return glIsRenderbuffer(n); }},
        {"program", [](GLuint n) { return glIsProgram(n); }},
        {"shader", [](GLuint n) { return glIsShader(n); }},
        {"sampler", [](GLuint n) { return glIsSampler(n); }},
    };
    std::set<std::string> alive;
    for (const auto& [kind, is] : kinds) {
        for (GLuint n = 1; n <= kProbedNames; ++n) {
            if (is(n)) {
                alive.insert(std::string(kind) + " " + std::to_string(n));
            }
        }
    }
    return alive;
}

// The real plugin draws every kind of outline table, then goes: the context holds what the host made, nothing
// of the instance.
TEST_F(GlowboundFrames, NoGlObjectOutlivesTheInstance) {
    load(kGlowbound, 64, 36, 128, 64);
    // Taken after load() but before the first frame, so it holds the host's own textures and
    // framebuffer, and what the frames create shows up as the difference.
    const std::set<std::string> hostOwn = aliveGlObjects();
    constexpr uint32_t kSlicesParam = 0, kJoinBordersParam = 44, kCornerRadiusParam = 45;
    ASSERT_TRUE(host_.setFloat(instance_, kSlicesParam, 1.0f)); // "Grid"
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(frame(), ffgl::kSuccess);
    }
    ASSERT_TRUE(host_.setFloat(instance_, kJoinBordersParam, 1.0f));
    ASSERT_TRUE(host_.setFloat(instance_, kCornerRadiusParam, 0.05f));
    ASSERT_EQ(frame(), ffgl::kSuccess);

    std::set<std::string> made;
    for (const std::string& object : aliveGlObjects()) {
        if (hostOwn.count(object) == 0) {
            made.insert(object);
        }
    }
    // At least the composite program, the full-screen vertex array, the outline textures and buffers.
    EXPECT_GE(made.size(), 10u);
    ASSERT_TRUE(host_.deinstantiate(instance_));
    instance_ = nullptr;
    // Names are compared rather than counts, so a failure tells which object stayed behind.
    for (const std::string& object : aliveGlObjects()) {
        EXPECT_EQ(hostOwn.count(object), 1u) << object << " outlived the instance";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "DeInitGL leaves no error behind";
}

} // namespace

namespace {

// Threads of this process running the plugin's slice worker, recognised by the name it gives itself (the GL
// driver starts threads of its own whenever it likes, so a plain count would not do).
int sliceWorkers() {
    int n = 0;
    // Linux keeps one directory here for each thread of the process. If it cannot be opened the
    // count is 0.
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') {
                continue;
            }
            // A thread may end between the listing and this open; the name then stays empty and is
            // not counted.
            std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            // Linux keeps at most 15 characters of a thread's name, and this one has exactly 15. A
            // longer name for the worker could not be matched here.
            n += name == "glowbound-slice";
        }
        closedir(d);
    }
    return n;
}

// Host indices of the rows these tests steer.
constexpr uint32_t kPresetFileParam = 8;
constexpr uint32_t kFxOpacityParam = 43;
constexpr uint32_t kFrameOnlyParam = 46;
constexpr uint32_t kSourceMixParam = 47;

TEST_F(GlowboundFrames, SourceLayerFollowsSourceMixAndFrameOnly) {
    load(kGlowbound, 40, 24);
    // The answer about row 0 is not used; the query is sent for its effect on how later values are
    // read.
    ffgl::RangeQueryRecord q{0, {}};
    host_.call(ffgl::GetRange, &q); // values in parameter units from here on
    // The frames (around the full frame, as no slices are found here) are faded out: the source layer alone.
    ASSERT_TRUE(host_.setFloat(instance_, kFxOpacityParam, 0.0f));
    struct Case {
        const char* name;
        float sourceMix;
        float frameOnly;
    };
    const Case cases[] = {{"full source", 1.0f, 0.0f},
                          {"half source", 0.5f, 0.0f},
                          {"no source", 0.0f, 0.0f},
                          {"frame only", 1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(host_.setFloat(instance_, kSourceMixParam, c.sourceMix));
        ASSERT_TRUE(host_.setFloat(instance_, kFrameOnlyParam, c.frameOnly));
        ASSERT_EQ(frame(), ffgl::kSuccess);
        const host::Image out = output_.readBack();
        // "Frame only" overrides the mix, so the last case expects 0 although its mix is 1. Alpha
        // is scaled like the colours, keeping the picture premultiplied: at half source a channel
        // of 200 becomes 100, give or take 1 for rounding.
        const float scale = c.frameOnly > 0.5f ? 0.0f : c.sourceMix;
        int worst = 0;
        for (size_t i = 0; i < out.rgba.size(); ++i) {
            worst = std::max(worst, std::abs(int(out.rgba[i]) - int(std::lround(image_.rgba[i] * scale))));
        }
        EXPECT_LE(worst, 1) << "every channel is the source's times the mix";
    }
}

TEST_F(GlowboundFrames, LibraryTeardownStopsTheSliceWorker) {
    load(kGlowbound, 32, 32);
    const std::string preset =
        std::string(GLOWBOUND_TEST_DATA) + "/arena-7.21.3_prefs-AdvancedOutput_pointer-only.xml";
    ASSERT_TRUE(host_.setText(instance_, kPresetFileParam, preset.c_str()));
    // Naming the preset file starts no thread by itself. The count covers the whole process, so
    // this also needs the workers of tests run before it to have ended.
    EXPECT_EQ(sliceWorkers(), 0);
    ASSERT_EQ(frame(), ffgl::kSuccess); // the first frame starts the worker
    EXPECT_EQ(sliceWorkers(), 1);
    ASSERT_TRUE(host_.deinstantiate(instance_));
    instance_ = nullptr;
    EXPECT_EQ(sliceWorkers(), 1) << "instances come and go; the worker serves the whole library";
    // This comes before TearDown unloads the library: a worker still running then would be
    // executing code that is no longer mapped.
    ASSERT_TRUE(host_.deinitialise());
    EXPECT_EQ(sliceWorkers(), 0) << "de-initialising the library ends the worker";
}

} // namespace
