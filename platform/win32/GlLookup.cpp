// GL entry lookup on Windows: wglGetProcAddress for what the driver adds, opengl32's exports for GL 1.1.
#include "platform/GlLookup.h"

#include <windows.h>

#include <cstdint>
#include <mutex>

namespace platform {
namespace {

using WglLookup = PROC(WINAPI*)(LPCSTR);

struct OpenGl32 {
    HMODULE module = nullptr;
    WglLookup wglLookup = nullptr;
};

const OpenGl32& openGl32() {
    static OpenGl32 lib;
    static std::once_flag once;
    std::call_once(once, [] {
        lib.module = LoadLibraryA("opengl32.dll");
        if (lib.module != nullptr) {
            lib.wglLookup = reinterpret_cast<WglLookup>(
                reinterpret_cast<void*>(GetProcAddress(lib.module, "wglGetProcAddress")));
        }
    });
    return lib;
}

// Some drivers answer small numbers or all-ones instead of null for functions they do not have.
bool usable(PROC proc) {
    auto value = reinterpret_cast<intptr_t>(proc);
    return !(value >= 0 && value <= 3) && value != -1;
}

} // namespace

GlProc glProcAddress(const char* name) {
    const OpenGl32& lib = openGl32();
    if (lib.module == nullptr) {
        return nullptr;
    }
    if (lib.wglLookup != nullptr) {
        PROC proc = lib.wglLookup(name);
        if (usable(proc)) {
            return reinterpret_cast<GlProc>(reinterpret_cast<void*>(proc));
        }
    }
    FARPROC exported = GetProcAddress(lib.module, name);
    return reinterpret_cast<GlProc>(reinterpret_cast<void*>(exported));
}

} // namespace platform
