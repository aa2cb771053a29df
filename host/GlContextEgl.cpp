// The EGL half of GlContext: a context on Mesa's surfaceless platform, without display or surface.
#include "host/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <glad/gl.h>

#include <algorithm>
#include <cstdio>

#include "platform/LoadedLibraries.h"

namespace host {
namespace {

using Proc = void (*)();

Proc eglLookup(const char* name) {
    return eglGetProcAddress(name);
}

std::string eglErrorText(const char* what) {
    char code[16];
    snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

// Mesa loads its driver when a display is initialised and unloads it at termination. Keeping it mapped
// lets leak checkers name the driver's own allocations instead of showing addresses of unmapped code.
void keepDriverMapped(const std::vector<std::string>& before) {
    for (const std::string& path : platform::loadedLibraries()) {
        if (std::find(before.begin(), before.end(), path) == before.end()) {
            platform::keepLibraryLoaded(path);
        }
    }
}

// Opens and initialises the surfaceless display when `opened` holds none yet; it stays open until destroy.
bool openDisplay(EGLDisplay& opened, std::string* error) {
    if (opened != EGL_NO_DISPLAY) {
        return true;
    }
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        *error = eglErrorText("eglGetPlatformDisplay(surfaceless)");
        return false;
    }
    EGLint major = 0;
    EGLint minor = 0;
    const std::vector<std::string> before = platform::loadedLibraries();
    if (!eglInitialize(display, &major, &minor)) {
        *error = eglErrorText("eglInitialize");
        return false;
    }
    keepDriverMapped(before);
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *error = eglErrorText("eglBindAPI(OpenGL)");
        eglTerminate(display);
        return false;
    }
    opened = display;
    return true;
}

} // namespace

struct GlContext::WindowSystem {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

GlContext::GlContext() : system_(std::make_unique<WindowSystem>()) {}

GlContext::~GlContext() {
    destroy();
}

bool GlContext::valid() const {
    return system_->context != EGL_NO_CONTEXT;
}

bool GlContext::createVersion(int major, int minor, std::string* error) {
    std::string ignored;
    error = error != nullptr ? error : &ignored;
    destroy();
    if (!openDisplay(system_->display, error)) {
        return false;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 major,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 minor,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    system_->context = eglCreateContext(system_->display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (system_->context == EGL_NO_CONTEXT) {
        *error = eglErrorText("eglCreateContext");
        return false;
    }
    if (!makeCurrent()) {
        *error = eglErrorText("eglMakeCurrent");
        destroy();
        return false;
    }
    if (!loadEntryPoints(eglLookup, error)) {
        destroy();
        return false;
    }
    return true;
}

bool GlContext::makeCurrent() {
    return system_->context != EGL_NO_CONTEXT &&
           eglMakeCurrent(system_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, system_->context) == EGL_TRUE;
}

void GlContext::destroy() {
    if (system_->display == EGL_NO_DISPLAY) {
        return;
    }
    eglMakeCurrent(system_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (system_->context != EGL_NO_CONTEXT) {
        eglDestroyContext(system_->display, system_->context);
        system_->context = EGL_NO_CONTEXT;
    }
    // Terminating joins the driver's worker threads, so none is left running when the process ends.
    eglTerminate(system_->display);
    eglReleaseThread();
    system_->display = EGL_NO_DISPLAY;
    major_ = 0;
    minor_ = 0;
}

} // namespace host
