// The plugin's GL entry lookup through opengl32.dll when no context is current, as in a host thread that
// has not made its context current yet: only opengl32's own exports can be found.
#include "platform/GlLookup.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct LookupCase {
    const char* name;
    bool found;
    const char* why;
};

const LookupCase kWithoutContext[] = {
    {"glGetString", true, "GL 1.1, exported by opengl32.dll itself"},
    {"glClear", true, "GL 1.1, exported by opengl32.dll itself"},
    {"glCreateShader", false, "only the driver of a current context has it"},
    {"glVertexAttribDivisor", false, "only the driver of a current context has it"},
    {"glNoSuchFunction", false, "unknown everywhere"},
    {"", false, "empty name"},
};

TEST(Win32GlLookup, WithoutAContextOnlyOpengl32ExportsAreFound) {
    for (const LookupCase& row : kWithoutContext) {
        SCOPED_TRACE(std::string(row.name) + ": " + row.why);
        EXPECT_EQ(platform::glProcAddress(row.name) != nullptr, row.found);
    }
}

TEST(Win32GlLookup, FirstUseFromSeveralThreadsAgrees) {
    platform::GlProc seen[4] = {};
    std::thread threads[4];
    for (int i = 0; i < 4; ++i)
        threads[i] = std::thread([&seen, i] { seen[i] = platform::glProcAddress("glGetString"); });
    for (std::thread& t : threads)
        t.join();
    for (platform::GlProc p : seen) {
        EXPECT_NE(p, nullptr);
        EXPECT_EQ(p, seen[0]);
    }
}

} // namespace
