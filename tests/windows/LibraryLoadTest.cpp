// The shipped Glowbound.dll inside a Windows process, as a host loads it: LoadLibrary, the two exports by
// plain name, the Microsoft x64 calling convention, and a library that can be freed and loaded again.
#include "ffgl/Abi.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

namespace {

using PlugMainFn = ffgl::Mixed (*)(uint32_t code, ffgl::Mixed input, void* instance);
using SetLogCallbackFn = void (*)(void (*)(const char*));

const std::string kPlugin = std::string(GLOWBOUND_BUILD_DIR) + "/Glowbound.dll";
constexpr uint64_t kGarbageHigh = 0xDEADBEEF00000000ull; // only the low 32 bits of a number are defined

ffgl::Mixed numberInput(uint64_t value) {
    ffgl::Mixed m;
    m.p = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
    return m;
}

uint32_t low(ffgl::Mixed m) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m.p));
}

bool moduleLoaded() {
    return GetModuleHandleW(L"Glowbound.dll") != nullptr;
}

class GlowboundDll : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(moduleLoaded()) << "a previous test left the library loaded";
        std::string error;
        library = platform::openLibrary(kPlugin, &error);
        ASSERT_NE(library, nullptr) << kPlugin << ": " << error;
        plugMain = reinterpret_cast<PlugMainFn>(platform::librarySymbol(library, "plugMain"));
        ASSERT_NE(plugMain, nullptr) << "plugMain is not exported by its plain name";
    }
    void TearDown() override {
        platform::closeLibrary(library);
        EXPECT_FALSE(moduleLoaded()) << "the library stayed mapped after FreeLibrary";
    }
    uint32_t call(uint32_t code, uint64_t number) {
        return low(plugMain(code, numberInput(number), nullptr));
    }

    void* library = nullptr;
    PlugMainFn plugMain = nullptr;
};

TEST_F(GlowboundDll, IdentityRecord) {
    const auto* info = static_cast<const ffgl::PluginInfoRecord*>(plugMain(ffgl::GetInfo, {}, nullptr).p);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->apiMajor, 2u);
    EXPECT_EQ(info->apiMinor, 1u);
    EXPECT_EQ(std::string(info->uniqueId, 4), "zK3w");
    EXPECT_EQ(std::string(info->name, 16), "QX7 FX Glowbound");
    EXPECT_EQ(info->type, uint32_t{ffgl::TypeEffect});
    EXPECT_NE(platform::librarySymbol(library, "SetLogCallback"), nullptr)
        << "SetLogCallback is not exported by its plain name";
}

// Numeric calls as a 64-bit Windows host makes them, with and without garbage above the low 32 bits.
struct NumericCall {
    const char* name;
    uint32_t code;
    uint32_t input;
    uint32_t expected;
};

const NumericCall kNumericCalls[] = {
    {"RetiredInitialiseFails", ffgl::InitialiseV1, 0, ffgl::kFail},
    {"Initialise", ffgl::InitialiseV2, 0, ffgl::kSuccess},
    {"ParameterCount", ffgl::GetNumParameters, 0, 49},
    {"MinInputs", ffgl::GetPluginCaps, ffgl::CapMinInputs, 1},
    {"MaxInputs", ffgl::GetPluginCaps, ffgl::CapMaxInputs, 1},
    {"OutOfRangeParameterType", ffgl::GetParameterType, 49, ffgl::kFail},
    {"UnknownCode", 0xFFFFFFFFu, 0, ffgl::kFail},
    {"Deinitialise", ffgl::Deinitialise, 0, ffgl::kSuccess},
};

TEST_F(GlowboundDll, NumericCallsIgnoreTheUpperHalf) {
    for (const NumericCall& row : kNumericCalls) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(call(row.code, row.input), row.expected);
        EXPECT_EQ(call(row.code, kGarbageHigh | row.input), row.expected) << "with garbage in the upper half";
    }
}

TEST_F(GlowboundDll, InstanceWithoutGlContext) {
    // Hosts make their context current first; without one the GL entry points cannot be found under any
    // lookup. The plugin may refuse the instance or keep it and fail its frames, but never crash.
    ASSERT_EQ(call(ffgl::InitialiseV2, 0), ffgl::kSuccess);
    ffgl::ViewportRecord viewport{0, 0, 640, 360};
    ffgl::Mixed input;
    input.p = &viewport;
    const ffgl::Mixed instance = plugMain(ffgl::InstantiateGL, input, nullptr);
    if (low(instance) != ffgl::kFail) {
        ASSERT_NE(instance.p, nullptr);
        EXPECT_EQ(low(plugMain(ffgl::ProcessOpenGL, {}, instance.p)), ffgl::kFail)
            << "a frame without a record";
        EXPECT_EQ(low(plugMain(ffgl::DeinstantiateGL, {}, instance.p)), ffgl::kSuccess);
    }
    EXPECT_EQ(call(ffgl::Deinitialise, 0), ffgl::kSuccess);
}

TEST_F(GlowboundDll, LoadsAgainAfterFree) {
    auto setLog = reinterpret_cast<SetLogCallbackFn>(platform::librarySymbol(library, "SetLogCallback"));
    ASSERT_NE(setLog, nullptr);
    setLog([](const char*) {});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(call(ffgl::InitialiseV2, 0), ffgl::kSuccess);
        ASSERT_EQ(call(ffgl::GetNumParameters, 0), 49u);
        ASSERT_EQ(call(ffgl::Deinitialise, 0), ffgl::kSuccess);
        platform::closeLibrary(library);
        ASSERT_FALSE(moduleLoaded());
        std::string error;
        library = platform::openLibrary(kPlugin, &error);
        ASSERT_NE(library, nullptr) << error;
        plugMain = reinterpret_cast<PlugMainFn>(platform::librarySymbol(library, "plugMain"));
        ASSERT_NE(plugMain, nullptr);
    }
}

} // namespace
