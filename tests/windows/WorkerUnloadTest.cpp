// A DLL whose slice worker runs, freed by its host. Windows cannot wait for the worker while it unloads the
// DLL, so the worker keeps the DLL mapped for as long as it runs: freeing the DLL never pulls its code from
// under the worker.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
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

// Polls within a bound that a passing run never reaches.
template <typename Condition> bool within(Condition condition) {
    for (int waited = 0; waited < 5000; ++waited) {
        if (condition())
            return true;
        Sleep(1);
    }
    return condition();
}

// An anonymous pipe whose ends the test closes when it likes.
struct Pipe {
    Pipe() { CreatePipe(&readEnd, &writeEnd, nullptr, 0); }
    ~Pipe() {
        closeEnd(readEnd);
        closeEnd(writeEnd);
    }
    static void closeEnd(HANDLE& end) {
        if (end != nullptr)
            CloseHandle(end);
        end = nullptr;
    }
    // The next byte, within the bound; 0 when none came.
    char next() const {
        DWORD available = 0;
        if (!within([&] {
                return PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0;
            }))
            return 0;
        char c = 0;
        DWORD got = 0;
        return ReadFile(readEnd, &c, 1, &got, nullptr) && got == 1 ? c : 0;
    }
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
};

// A worker hung in a read, and a host that tears the library down and frees it: the teardown gives up within
// its bound, FreeLibrary returns at once, and the worker's own reference keeps the DLL. Once the read
// returns, the worker finishes in mapped code and ends, taking the DLL with it; loading it again works.
TEST(HungWorkerModule, HungReadHoldsNeitherTheTeardownNorTheFree) {
    ASSERT_FALSE(mapped()) << "a previous test left the module loaded";
    Pipe gate, signal;
    ASSERT_NE(gate.readEnd, nullptr);
    ASSERT_NE(signal.readEnd, nullptr);
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    ASSERT_GT(n, 0u);
    const std::wstring presetWide =
        std::wstring(temp, n) + L"glowbound-hung-" + std::to_wstring(GetCurrentProcessId()) + L".xml";
    const std::string preset(presetWide.begin(), presetWide.end()); // ASCII temporary folder under Wine
    FILE* file = _wfopen(presetWide.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    fputs("<ScreenSetup><screens><Screen/></screens></ScreenSetup>", file);
    fclose(file);

    HMODULE module = LoadLibraryW(modulePath().c_str());
    ASSERT_NE(module, nullptr) << "LoadLibrary failed with error " << GetLastError();
    using StartGated = int (*)(const char*, intptr_t, intptr_t, int);
    const auto startGated = reinterpret_cast<StartGated>(
        reinterpret_cast<void*>(GetProcAddress(module, "glowboundStartGatedSliceWorker")));
    const Entry stop = entry(module, "glowboundStopSliceWorker");
    ASSERT_NE(startGated, nullptr);
    ASSERT_NE(stop, nullptr);
    ASSERT_EQ(startGated(preset.c_str(), reinterpret_cast<intptr_t>(gate.readEnd),
                         reinterpret_cast<intptr_t>(signal.writeEnd), 50),
              1);
    ASSERT_EQ(signal.next(), 'r') << "the worker never reached its read";

    EXPECT_EQ(stop(), 0) << "the teardown gave up on the worker inside its read";
    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(mapped()) << "the worker's reference keeps the DLL";

    Pipe::closeEnd(gate.writeEnd); // the read returns
    EXPECT_EQ(signal.next(), 'd') << "the worker went on in the DLL after the host freed it";
    EXPECT_TRUE(within([] { return !mapped(); })) << "and then ended, dropping the DLL";

    module = LoadLibraryW(modulePath().c_str());
    ASSERT_NE(module, nullptr);
    const Entry start = entry(module, "glowboundStartSliceWorker");
    const Entry stopAgain = entry(module, "glowboundStopSliceWorker");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(stopAgain, nullptr);
    EXPECT_EQ(start(), 1) << "a fresh load works";
    EXPECT_EQ(stopAgain(), 1);
    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(mapped());
    DeleteFileW(presetWide.c_str());
}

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
