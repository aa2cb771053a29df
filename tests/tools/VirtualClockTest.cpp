// The preview tool's steered clock: a library loaded into the process (as the plugin is) reads the time the
// tool sets, on the thread that set it only; everywhere else it reads the real monotonic clock.
#include "glowbound-render/VirtualClock.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <thread>

namespace {

namespace vc = render_tool::virtual_clock;

TEST(SteeredClock, ALoadedLibraryReadsTheSetTimeOnTheSettingThreadOnly) {
    ASSERT_TRUE(vc::steersLoadedLibraries()) << "the test program does not export its steady clock";
    void* lib = dlopen((std::string(GLOWBOUND_BUILD_DIR) + "/ClockProbe.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto probe = reinterpret_cast<double (*)()>(dlsym(lib, "clockProbeSeconds"));
    ASSERT_NE(probe, nullptr);

    for (double t : {0.0, 1.0 / 30.0, 12.5, 3600.25}) {
        vc::Scope steered(t);
        EXPECT_NEAR(probe(), vc::kBase + t, 1e-9) << t;
        double elsewhere = 0.0;
        std::thread([&] { elsewhere = probe(); }).join();
        EXPECT_NEAR(elsewhere, vc::realSeconds(), 0.5) << "another thread reads the real clock";
    }
    EXPECT_NEAR(probe(), vc::realSeconds(), 0.5) << "released: the real clock again";
    dlclose(lib);
}

} // namespace
