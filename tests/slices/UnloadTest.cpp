// Unloading a library whose slice worker runs leaves no thread of it behind, and neither the unload nor the
// process exit waits on a worker that hangs in a read; such a worker never runs unmapped code.
#include "TestFiles.h"

#include "platform/LoadedLibraries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const std::string kModule = std::string(GLOWBOUND_BUILD_DIR) + "/SliceWorkerModule.so";
constexpr int kStopMilliseconds = 50;    // the gated module's bound for stops and the unload
constexpr int kBoundMilliseconds = 5000; // never reached when things work

int threadCount() {
    int count = 0;
    DIR* dir = ::opendir("/proc/self/task");
    if (!dir)
        return -1;
    while (const dirent* e = ::readdir(dir))
        count += e->d_name[0] != '.' ? 1 : 0;
    ::closedir(dir);
    return count;
}

// Threads running a slice worker, known by the name it gives itself.
int sliceWorkers() {
    int n = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            n += name == "glowbound-slice";
        }
        ::closedir(dir);
    }
    return n;
}

bool waitForNoSliceWorkers() {
    for (int waited = 0; waited < kBoundMilliseconds; ++waited) {
        if (sliceWorkers() == 0)
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

bool mapped(const std::string& library) {
    const std::vector<std::string> libraries = platform::loadedLibraries();
    return std::find(libraries.begin(), libraries.end(), library) != libraries.end();
}

// A pipe whose ends the test closes when it likes.
struct Pipe {
    Pipe() {
        if (::pipe(ends) != 0)
            ends[0] = ends[1] = -1;
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    void closeEnd(int which) {
        if (ends[which] >= 0)
            ::close(ends[which]);
        ends[which] = -1;
    }
    // The next byte, within the bound; 0 when none came.
    char next() const {
        pollfd p{ends[0], POLLIN, 0};
        char c = 0;
        if (::poll(&p, 1, kBoundMilliseconds) == 1 && ::read(ends[0], &c, 1) == 1)
            return c;
        return 0;
    }
    int ends[2];
};

template <typename T> T entry(void* library, const char* name) {
    return reinterpret_cast<T>(::dlsym(library, name));
}
using Call = int (*)();
using StartGated = int (*)(const char*, intptr_t, intptr_t, int);

// A copy of the module of its own (a library kept mapped stays so for the rest of the process), its worker
// hanging in a read of a preset: the worker has written 'r' to signal and waits for a byte from gate.
struct HungWorker {
    void start() {
        ASSERT_NE(gate.ends[0], -1);
        ASSERT_NE(signal.ends[0], -1);
        std::ifstream original(kModule, std::ios::binary);
        std::ofstream(path, std::ios::binary) << original.rdbuf();
        ASSERT_TRUE(original.good()) << kModule;
        library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
        const auto startGated = entry<StartGated>(library, "glowboundStartGatedSliceWorker");
        stop = entry<Call>(library, "glowboundStopSliceWorker");
        frame = entry<Call>(library, "glowboundSliceFrame");
        ASSERT_NE(startGated, nullptr);
        ASSERT_NE(stop, nullptr);
        ASSERT_NE(frame, nullptr);
        const std::string preset =
            tree.write("show.xml", "<ScreenSetup><screens><Screen/></screens></ScreenSetup>", 1700000000);
        ASSERT_EQ(startGated(preset.c_str(), gate.ends[0], signal.ends[1], kStopMilliseconds), 1);
        ASSERT_EQ(signal.next(), 'r') << "the worker never reached its read";
    }

    fxtest::TempTree tree;
    const std::string path = tree.path("SliceWorkerModule.so");
    Pipe gate;   // the test writes or closes; the worker's read waits on it
    Pipe signal; // the worker writes
    void* library = nullptr;
    Call stop = nullptr;
    Call frame = nullptr;
};

TEST(Unload, WorkerEndsWithTheLibrary) {
    if (threadCount() < 0)
        GTEST_SKIP() << "no /proc/self/task to count threads with";
    fxtest::TempTree tree;
    ::setenv("HOME", tree.root().c_str(), 1);
    tree.write("Documents/Resolume Arena/Preferences/AdvancedOutput.xml",
               "<ScreenSetup><screens><Screen/></screens></ScreenSetup>", 1700000000);
    const int before = threadCount();
    void* library = ::dlopen(kModule.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto start = entry<Call>(library, "glowboundStartSliceWorker");
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start(), 1);
    const int withWorker = threadCount();
    EXPECT_GT(withWorker, before);
    // No teardown call on purpose: the unload alone must end the worker.
    ASSERT_EQ(::dlclose(library), 0);
    // Counted against the moment the worker ran, since sanitizer runtimes start threads of their own.
    EXPECT_EQ(threadCount(), withWorker - 1);
    EXPECT_FALSE(mapped(kModule));
}

// The teardown gives up on the hung worker within its bound and keeps the code in place, so the host's
// unload returns at once and the worker, once its read returns, finishes in mapped code. Loading the
// library again finds it as it was, and it works.
TEST(Unload, HungReadHoldsNeitherTheTeardownNorTheUnload) {
    HungWorker hung;
    ASSERT_NO_FATAL_FAILURE(hung.start());
    EXPECT_EQ(hung.stop(), 0) << "the teardown gave up on the worker inside its read";
    ASSERT_EQ(::dlclose(hung.library), 0);
    EXPECT_TRUE(mapped(hung.path)) << "the code stays for the worker";

    hung.gate.closeEnd(1); // the read returns
    EXPECT_EQ(hung.signal.next(), 'd') << "the worker went on in the module after the unload";
    EXPECT_TRUE(waitForNoSliceWorkers()) << "and then ended, as the teardown had asked";

    void* again = ::dlopen(hung.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(again, nullptr) << ::dlerror();
    const auto start = entry<Call>(again, "glowboundStartSliceWorker");
    const auto stop = entry<Call>(again, "glowboundStopSliceWorker");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(start(), 1);
    stop(); // the bound is short: the worker may take a moment longer
    EXPECT_TRUE(waitForNoSliceWorkers());
    EXPECT_EQ(::dlclose(again), 0);
}

// A host that unloads without the teardown call: a frame that sees a pass run past the bound has already kept
// the code in place, so the unload runs no destructor and the worker, once back, goes on polling.
TEST(Unload, FrameAfterAHungPassKeepsTheCodeForAnUnloadWithoutTeardown) {
    HungWorker hung;
    ASSERT_NO_FATAL_FAILURE(hung.start());
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kStopMilliseconds));
    EXPECT_EQ(hung.frame(), 1);
    ASSERT_EQ(::dlclose(hung.library), 0);
    EXPECT_TRUE(mapped(hung.path));

    hung.gate.closeEnd(1);
    EXPECT_EQ(hung.signal.next(), 'd');
    EXPECT_EQ(sliceWorkers(), 1) << "nobody stopped the worker: it runs on in the kept code";
    void* again = ::dlopen(hung.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(again, nullptr) << ::dlerror();
    const auto stop = entry<Call>(again, "glowboundStopSliceWorker");
    ASSERT_NE(stop, nullptr);
    stop(); // the bound is short: the worker may take a moment longer
    EXPECT_TRUE(waitForNoSliceWorkers());
    EXPECT_EQ(::dlclose(again), 0);
}

// A host quitting while the worker hangs in a read: the process exits, whether or not the teardown ran and
// the library was unloaded first. Each case runs in a process of its own, which an alarm ends if the exit
// hangs.
TEST(UnloadDeathTest, ProcessExitDoesNotWaitForAHungRead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        bool teardown;
        bool unload;
    };
    const Case cases[] = {
        {"exit alone", false, false},
        {"teardown, then exit", true, false},
        {"teardown, unload, then exit", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                ::alarm(20);
                HungWorker hung;
                hung.start();
                if (c.teardown && hung.stop() != 0)
                    std::_Exit(3);
                if (c.unload && ::dlclose(hung.library) != 0)
                    std::_Exit(4);
                // The exit skips the tree's destructor; its files can go now (a mapped library's file too).
                hung.tree.remove("show.xml");
                hung.tree.remove("SliceWorkerModule.so");
                ::rmdir(hung.tree.root().c_str());
                std::exit(0);
            },
            testing::ExitedWithCode(0), "");
    }
}

} // namespace
