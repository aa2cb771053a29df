// GL entry lookup on POSIX systems: through EGL or GLX, whichever owns the host's current context.
#include "platform/GlLookup.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {
namespace {

using ProcLookup = GlProc (*)(const char*);
using CurrentContext = void* (*)();

// One windowing API: its proc-address lookup and its current-context query.
struct ContextApi {
    ProcLookup lookup = nullptr;
    CurrentContext current = nullptr;
};

// A symbol of a library the host has already loaded: first the global namespace, then the library by
// name without loading it (a host may have opened it privately).
void* hostSymbol(const char* library, const char* name) {
    if (void* sym = dlsym(RTLD_DEFAULT, name)) {
        return sym;
    }
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) {
        return nullptr;
    }
    void* sym = dlsym(handle, name);
    dlclose(handle); // only drops the reference taken just now; the host keeps the library loaded
    return sym;
}

template <typename Fn> Fn hostFunction(const char* library, const char* name) {
    return reinterpret_cast<Fn>(hostSymbol(library, name));
}

ContextApi findApi(const char* library, const char* lookup, const char* current) {
    ContextApi api;
    api.lookup = hostFunction<ProcLookup>(library, lookup);
    api.current = hostFunction<CurrentContext>(library, current);
    return api;
}

struct Apis {
    ContextApi egl;
    ContextApi glx;
};

const Apis& apis() {
    static Apis found;
    static std::once_flag once;
    std::call_once(once, [] {
        found.egl = findApi("libEGL.so.1", "eglGetProcAddress", "eglGetCurrentContext");
        found.glx = findApi("libGL.so.1", "glXGetProcAddressARB", "glXGetCurrentContext");
        if (found.glx.lookup == nullptr || found.glx.current == nullptr) {
            found.glx = findApi("libGLX.so.0", "glXGetProcAddressARB", "glXGetCurrentContext");
        }
    });
    return found;
}

bool ownsCurrentContext(const ContextApi& api) {
    return api.lookup != nullptr && api.current != nullptr && api.current() != nullptr;
}

} // namespace

GlProc glProcAddress(const char* name) {
    const Apis& a = apis();
    if (ownsCurrentContext(a.egl)) {
        return a.egl.lookup(name);
    }
    if (ownsCurrentContext(a.glx)) {
        return a.glx.lookup(name);
    }
    return nullptr;
}

} // namespace platform
