// A named pipe or a device typed into "Preset File" of Glowbound.dll: frames go on, the pipe is never opened,
// and de-initialising and freeing the library leave nothing of it mapped (a worker held in a read would keep
// the DLL).
#include "host/FrameRunner.h"
#include "host/HostSurfaces.h"
#include "host/PluginHost.h"
#include "host/GlContext.h"
#include "windows/SilentPipe.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>

namespace {

const std::string kPlugin = std::string(GLOWBOUND_BUILD_DIR) + "/Glowbound.dll";
constexpr int32_t kWidth = 32, kHeight = 24;

bool moduleLoaded() {
    return GetModuleHandleW(L"Glowbound.dll") != nullptr;
}

TEST(WindowsPresetPath, PipeOrDeviceIsNeverOpenedAndNeverHoldsTheUnload) {
    fxtest::SilentPipe pipe;
    ASSERT_TRUE(pipe.listening()) << "could not make the pipe";
    for (const std::string& path : {pipe.name(), std::string("CON")}) {
        SCOPED_TRACE(path);
        ASSERT_FALSE(moduleLoaded()) << "left loaded before";
        host::GlContext gl;
        host::PluginHost host;
        std::string error;
        ASSERT_TRUE(gl.create(&error, 4, 1)) << error;
        ASSERT_TRUE(host.load(kPlugin, &error)) << error;
        ASSERT_TRUE(host.initialise());
        const host::Image image = host::testPattern(kWidth, kHeight);
        host::InputTexture input;
        host::OutputTarget output;
        ASSERT_TRUE(input.create(image));
        ASSERT_TRUE(output.create(kWidth, kHeight));
        void* instance = host.instantiate(kWidth, kHeight);
        ASSERT_NE(instance, nullptr);
        uint32_t presetFile = 0;
        for (const host::ParamInfo& p : host.params()) {
            if (p.name == "Preset File")
                presetFile = p.index;
        }
        ASSERT_NE(presetFile, 0u);
        ASSERT_TRUE(host.setText(instance, presetFile, path.c_str()));

        // Frames for a while: the worker starts with the first and looks at the path at once.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        int frames = 0;
        while (frames < 5 || std::chrono::steady_clock::now() < until) {
            const host::FrameOutcome outcome =
                host::FrameRunner(host, instance).process(host::frameInto(output, &input));
            ASSERT_EQ(outcome.result, ffgl::kSuccess);
            EXPECT_TRUE(outcome.stateFaults.empty());
            ++frames;
        }
        ASSERT_TRUE(host.deinstantiate(instance));
        input.destroy();
        output.destroy();
        host.unload();
        gl.destroy();
        EXPECT_FALSE(moduleLoaded()) << "a worker held in the path keeps the DLL";
        EXPECT_FALSE(pipe.clientCame()) << "the pipe was opened";
        if (moduleLoaded())
            pipe.close(); // lets a worker held in it go, so a failure does not hold the rest
    }
}

} // namespace
