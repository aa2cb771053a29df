// A DLL whose slice worker runs, freed by its host. Windows cannot wait for the worker while it unloads the
// DLL, so the worker keeps the DLL mapped for as long as it runs: freeing the DLL never pulls its code from
// under the worker.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

const std::wstring kModuleName = L"SliceWorkerModule.dll";

std::wstring modulePath() {
    const std::string narrow = std::string(GLOWBOUND_BUILD_DIR) + "/SliceWorkerModule.dll";
    return std::wstring(narrow.begin(), narrow.end());
}

bool mapped() {
    return GetModuleHandleW(kModuleName.c_str()) != nullptr;
}

using Entry = int (*)();

Entry entry(HMODULE module, const char* name) {
    return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

class WorkerModule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mapped()) << "a previous test left the module loaded";
        module = LoadLibraryW(modulePath().c_str());
        ASSERT_NE(module, nullptr) << "LoadLibrary failed with error " << GetLastError();
        start = entry(module, "glowboundStartSliceWorker");
        stop = entry(module, "glowboundStopSliceWorker");
        ASSERT_NE(start, nullptr);
        ASSERT_NE(stop, nullptr);
        ASSERT_EQ(start(), 1) << "the worker did not settle";
    }

    HMODULE module = nullptr;
    Entry start = nullptr;
    Entry stop = nullptr;
};

TEST_F(WorkerModule, StoppedWorkerLetsTheDllGo) {
    ASSERT_EQ(stop(), 1);
    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(mapped()) << "nothing of the module may stay behind once its worker was stopped";
}

TEST_F(WorkerModule, RunningWorkerKeepsTheDllMapped) {
    // A host that frees the library without the teardown call: the worker goes on polling in mapped code.
    ASSERT_TRUE(FreeLibrary(module));
    ASSERT_TRUE(mapped()) << "the DLL was unmapped under its running worker";

    // Loading it again finds the same module with the worker still running; the teardown then ends it, and
    // the last reference takes the DLL away.
    module = LoadLibraryW(modulePath().c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(entry(module, "glowboundStopSliceWorker"), stop) << "the same mapping";
    ASSERT_EQ(stop(), 1);
    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(mapped());
}

} // namespace
