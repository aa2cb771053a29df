// The virtual table of FxPlugin: the operations sit in the slots a plugin built against the FFGL
// framework expects, with the plugin's own hooks after the framework's.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "shell/FxPlugin.h"

namespace fx {
namespace {

#if defined(__GXX_ABI_VERSION) && (defined(__x86_64__) || defined(__i386__))

// Itanium C++ ABI on x86: a pointer to a virtual member holds 1 + the byte offset of its slot.
template <typename Member> std::ptrdiff_t slotOf(Member member) {
    struct {
        std::uintptr_t ptr;
        std::ptrdiff_t adjust;
    } raw;
    static_assert(sizeof raw == sizeof member, "two words per member pointer");
    std::memcpy(&raw, &member, sizeof raw);
    if ((raw.ptr & 1) == 0) {
        return -1; // not virtual
    }
    return static_cast<std::ptrdiff_t>((raw.ptr - 1) / sizeof(void*));
}

struct SlotCase {
    const char* name;
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
};

TEST(VirtualSlots, OperationsSitInTheFrameworkOrder) {
    using P = ffgl::CFFGLPlugin;
    const SlotCase cases[] = {
        {"InitGL", slotOf(&FxPlugin::InitGL), 2},
        {"DeInitGL", slotOf(&FxPlugin::DeInitGL), 3},
        {"GetParameterDisplay", slotOf(&FxPlugin::GetParameterDisplay), 4},
        {"SetFloatParameter", slotOf(&FxPlugin::SetFloatParameter), 5},
        {"SetTextParameter", slotOf(&FxPlugin::SetTextParameter), 6},
        {"GetFloatParameter", slotOf(&FxPlugin::GetFloatParameter), 7},
        {"GetTextParameter", slotOf(&FxPlugin::GetTextParameter), 8},
        {"ProcessOpenGL", slotOf(&FxPlugin::ProcessOpenGL), 9},
        {"SetTime", slotOf(&P::SetTime), 10},
        {"SetBeatInfo", slotOf(&P::SetBeatInfo), 11},
        {"SetHostInfo", slotOf(&P::SetHostInfo), 12},
        {"SetSampleRate", slotOf(&P::SetSampleRate), 13},
        {"GetInputStatus", slotOf(&P::GetInputStatus), 14},
        {"GetShortName", slotOf(&P::GetShortName), 15},
        {"Connect", slotOf(&P::Connect), 16},
        {"Disconnect", slotOf(&P::Disconnect), 17},
        {"Resize", slotOf(&P::Resize), 18},
        {"OnGLInit", slotOf(&FxPlugin::OnGLInit), 19},
        {"OnGLDeinit", slotOf(&FxPlugin::OnGLDeinit), 20},
        {"OnRender", slotOf(&FxPlugin::OnRender), 21},
    };
    for (const SlotCase& c : cases) {
        EXPECT_EQ(c.slot, c.expected) << c.name;
    }
}

#endif

} // namespace
} // namespace fx
