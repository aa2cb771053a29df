// A named pipe or a terminal typed into "Preset File" of the real plugin: frames go on, nothing is read from
// it, and de-initialising and unloading the library return at once with no thread of it left.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "host/GlContext.h"
#include "host/FrameRunner.h"
#include "host/HostSurfaces.h"
#include "host/PluginHost.h"
#include "tests/slices/TestFiles.h"

namespace {

const std::string kGlowbound = std::string(GLOWBOUND_BUILD_DIR) + "/Glowbound.so";
constexpr uint32_t kPresetFileParam = 8;
constexpr const char kWaiting[] = "<ScreenSetup><screens/></ScreenSetup>\n"; // a line left in the path
constexpr int kWaitingBytes = sizeof(kWaiting) - 1;

// Threads of this process running the plugin's slice worker, known by the name it gives itself.
int sliceWorkers() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            n += name == "glowbound-slice";
        }
        closedir(d);
    }
    return n;
}

// Bytes waiting to be read; a terminal takes a written line in a moment later, so this waits (within a bound
// never reached when things work) until some are there.
int waitingBytes(int fd) {
    pollfd p{fd, POLLIN, 0};
    int n = -1;
    return fd >= 0 && poll(&p, 1, 5000) >= 0 && ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// Something a path can name that a read would wait on for ever, with a line written into it that stays there
// unless someone reads it.
struct Blocking {
    const char* name;
    std::string path;
    int holdFd = -1;  // the test's own end: it keeps a read waiting, and closing it lets one go
    int checkFd = -1; // where the unread line is counted
    ~Blocking() { release(); }
    void release() {
        if (checkFd >= 0 && checkFd != holdFd)
            close(checkFd);
        if (holdFd >= 0)
            close(holdFd);
        holdFd = checkFd = -1;
    }
};

// A named pipe whose writer (the test) never closes.
bool makePipe(const fxtest::TempTree& tree, Blocking& b) {
    b.path = tree.path("pipe.xml");
    if (mkfifo(b.path.c_str(), 0600) != 0)
        return false;
    b.holdFd = b.checkFd = open(b.path.c_str(), O_RDWR | O_NONBLOCK);
    return b.holdFd >= 0 && write(b.holdFd, kWaiting, kWaitingBytes) == kWaitingBytes;
}

// A terminal, a device: a read of it waits for a line typed there.
bool makeTerminal(const fxtest::TempTree&, Blocking& b) {
    b.holdFd = posix_openpt(O_RDWR | O_NOCTTY);
    if (b.holdFd < 0 || grantpt(b.holdFd) != 0 || unlockpt(b.holdFd) != 0)
        return false;
    b.path = ptsname(b.holdFd);
    b.checkFd = open(b.path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    return b.checkFd >= 0 && write(b.holdFd, kWaiting, kWaitingBytes) == kWaitingBytes;
}

TEST(PresetPathFrames, PipeOrTerminalIsNeverReadAndNeverHoldsTheUnload) {
    using Make = std::function<bool(const fxtest::TempTree&, Blocking&)>;
    const std::pair<const char*, Make> kinds[] = {{"named pipe", makePipe}, {"terminal", makeTerminal}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.first);
        fxtest::TempTree tree;
        Blocking blocking;
        ASSERT_TRUE(kind.second(tree, blocking)) << "could not make it";
        ASSERT_EQ(waitingBytes(blocking.checkFd), kWaitingBytes);
        ASSERT_EQ(dlopen(kGlowbound.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "left loaded before";

        host::GlContext gl;
        host::PluginHost host;
        std::string error;
        ASSERT_TRUE(gl.create(&error)) << error;
        ASSERT_TRUE(host.load(kGlowbound, &error)) << error;
        ASSERT_TRUE(host.initialise());
        const host::Image image = host::testPattern(32, 24);
        host::InputTexture input;
        host::OutputTarget output;
        ASSERT_TRUE(input.create(image));
        ASSERT_TRUE(output.create(32, 24));
        void* instance = host.instantiate(32, 24);
        ASSERT_NE(instance, nullptr);
        ASSERT_TRUE(host.setText(instance, kPresetFileParam, blocking.path.c_str()));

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
        EXPECT_EQ(sliceWorkers(), 1);

        ASSERT_TRUE(host.deinstantiate(instance));
        ASSERT_TRUE(host.deinitialise());
        EXPECT_EQ(sliceWorkers(), 0) << "de-initialising ended the worker: it was not held in the path";
        EXPECT_EQ(waitingBytes(blocking.checkFd), kWaitingBytes) << "nothing was read from it";

        // Closing the test's end lets a worker held in the path go: only then, so that the unload cannot need
        // it but a failure does not hang the test either.
        if (sliceWorkers() != 0)
            blocking.release();
        input.destroy();
        output.destroy();
        host.unload();
        gl.destroy();
        EXPECT_EQ(dlopen(kGlowbound.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr)
            << "the library did not unload";
    }
}

} // namespace
