// Unloading a library whose slice worker runs leaves no thread of it behind.
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <string>

namespace {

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

TEST(Unload, WorkerEndsWithTheLibrary) {
    if (threadCount() < 0)
        GTEST_SKIP() << "no /proc/self/task to count threads with";
    fxtest::TempTree tree;
    ::setenv("HOME", tree.root().c_str(), 1);
    tree.write("Documents/Resolume Arena/Preferences/AdvancedOutput.xml",
               "<ScreenSetup><screens><Screen/></screens></ScreenSetup>", 1700000000);
    const std::string module = std::string(GLOWBOUND_BUILD_DIR) + "/SliceWorkerModule.so";
    const int before = threadCount();
    void* library = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    using Start = int (*)();
    const auto start = reinterpret_cast<Start>(::dlsym(library, "glowboundStartSliceWorker"));
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start(), 1);
    const int withWorker = threadCount();
    EXPECT_GT(withWorker, before);
    // No teardown call on purpose: the unload alone must end the worker.
    ASSERT_EQ(::dlclose(library), 0);
    // Counted against the moment the worker ran, since sanitizer runtimes start threads of their own.
    EXPECT_EQ(threadCount(), withWorker - 1);
}

} // namespace
