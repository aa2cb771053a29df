// Glowbound.dll rendering inside a Windows process on a WGL context, as in a host on Windows: the plugin
// finds its GL entry points through opengl32.dll, draws frames, hands the host's GL state back, and the
// library unloads cleanly afterwards.
#include "host/FrameRunner.h"
#include "host/GlContext.h"
#include "host/HostSurfaces.h"
#include "host/PluginHost.h"
#include "platform/GlLookup.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

// Runs the built DLL in a headless host on a real GL context, loading and freeing it anew for each
// test. The fixture brings up context, library, textures and instance in that order, and frame()
// sends the time and beat, draws one frame over a known fill and reports GL state the plugin did
// not restore. The tests then read the output back and compare pixels, or ask the GL lookup
// directly.
const std::string kPlugin = std::string(GLOWBOUND_BUILD_DIR) + "/Glowbound.dll";
const uint8_t kHostContent[4] = {10, 20, 30, 40};
constexpr int32_t kWidth = 160, kHeight = 90;

// GetModuleHandleW does not add a reference, so asking never keeps the library mapped.
bool moduleLoaded() {
    return GetModuleHandleW(L"Glowbound.dll") != nullptr;
}

class WindowsHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(gl_.create(&error, 4, 1)) << error;
        ASSERT_TRUE(host_.load(kPlugin, &error)) << error;
        ASSERT_TRUE(host_.initialise());
        image_ = host::testPattern(kWidth, kHeight);
        ASSERT_TRUE(input_.create(image_, 256, 128));
        ASSERT_TRUE(output_.create(kWidth, kHeight));
        instance_ = host_.instantiate(kWidth, kHeight);
        ASSERT_NE(instance_, nullptr) << "the plugin found no usable GL through opengl32.dll";
    }
    // Runs even when SetUp stopped at a failed assertion, so the instance may still be null.
    void TearDown() override {
        if (instance_ != nullptr) {
            EXPECT_TRUE(host_.deinstantiate(instance_));
        }
        // The GL objects go while the context still exists, and the context goes last, since the
        // plugin may hold GL objects until it is unloaded.
        input_.destroy();
        output_.destroy();
        host_.unload();
        gl_.destroy();
        EXPECT_FALSE(moduleLoaded()) << "the library stayed mapped after the host let it go";
    }

    int64_t param(const char* name) const {
        for (const host::ParamInfo& p : host_.params()) {
            if (p.name == name)
                return p.index;
        }
        // The failure is not fatal and -1 comes back, so callers check for it before the cast to
        // uint32_t, which would turn it into 4294967295.
        ADD_FAILURE() << "no parameter " << name;
        return -1;
    }

    uint32_t frame(double seconds) {
        host::FrameRunner runner(host_, instance_);
        runner.sendTime(seconds);
        runner.sendBeat(120.0f, 0.25f);
        // The fill makes leftovers visible: with a source mix of 0 each channel should read 0, and
        // an untouched pixel would still read 10, 20, 30, 40.
        output_.fill(kHostContent);
        host::FrameOutcome outcome = runner.process(host::frameInto(output_, &input_));
        // Adds failures without ending the test, so every fault of the frame is listed and the
        // caller still gets the result.
        for (const std::string& fault : outcome.stateFaults)
            ADD_FAILURE() << "GL state after the frame: " << fault;
        return outcome.result;
    }

    host::GlContext gl_;
    host::PluginHost host_;
    host::Image image_;
    host::InputTexture input_;
    host::OutputTarget output_;
    void* instance_ = nullptr;
};

TEST_F(WindowsHost, FramesRunPremultipliedAndHandTheStateBack) {
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(frame(i / 60.0), ffgl::kSuccess) << "frame " << i;
    const host::Image out = output_.readBack();
    for (int32_t y = 0; y < out.height; ++y) {
        for (int32_t x = 0; x < out.width; ++x) {
            const uint8_t* p = out.pixel(x, y);
            // In premultiplied colour no channel exceeds alpha, the fourth byte.
            ASSERT_TRUE(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3])
                << "not premultiplied at " << x << "," << y;
        }
    }
}

// With the frames faded out, the output is the source scaled by "Source Mix", whatever the host had there.
struct MixCase {
    const char* name;
    float sourceMix;
};

const MixCase kMixes[] = {{"WholeSource", 1.0f}, {"NoSource", 0.0f}, {"HalfSource", 0.5f}};

TEST_F(WindowsHost, SourceMixScalesTheInput) {
    const int64_t fxOpacity = param("FX Opacity");
    const int64_t sourceMix = param("Source Mix");
    ASSERT_GE(fxOpacity, 0);
    ASSERT_GE(sourceMix, 0);
    // Set once, before the loop; the rows change only the source mix.
    ASSERT_TRUE(host_.setFloat(instance_, uint32_t(fxOpacity), 0.0f));
    for (const MixCase& row : kMixes) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(host_.setFloat(instance_, uint32_t(sourceMix), row.sourceMix));
        ASSERT_EQ(frame(0.0), ffgl::kSuccess);
        const host::Image out = output_.readBack();
        ASSERT_EQ(out.rgba.size(), image_.rgba.size());
        int off = 0;
        for (size_t i = 0; i < out.rgba.size(); ++i) {
            // Alpha is scaled like the colours. A channel of 201 at 0.5 gives 100.5, plus 0.5
            // makes 101, and 100 to 102 pass, which leaves room for the GPU's own rounding.
            const int expected = int(image_.rgba[i] * row.sourceMix + 0.5f);
            off += std::abs(int(out.rgba[i]) - expected) > 1 ? 1 : 0;
        }
        EXPECT_EQ(off, 0) << "channels further than 1 from the source times " << row.sourceMix;
    }
}

TEST_F(WindowsHost, GlLookupFindsTheDriversEntryPoints) {
    // What the plugin needs beyond GL 1.1 comes from the context's driver; GL 1.1 from opengl32 itself.
    for (const char* name : {"glCreateShader", "glGenVertexArrays", "glVertexAttribDivisor", "glGetString"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(platform::glProcAddress(name), nullptr);
    }
    EXPECT_EQ(platform::glProcAddress("glNoSuchFunction"), nullptr);
}

} // namespace
