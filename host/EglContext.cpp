// Headless EGL context on Mesa's surfaceless platform.
#include "host/EglContext.h"
#include "host/GlContextSteps.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <glad/gl.h>

#include <algorithm>
#include <cstdio>

#include "platform/LoadedLibraries.h"

namespace host {
namespace {

// Gives the host an OpenGL core context through EGL without any surface. create tries versions
// through createVersion, which tears down what was there, opens the display, makes the context
// current on the calling thread and loads the GL entry points through eglLookup. display_ and
// context_ record how far that got, and destroy releases them in reverse order.
GLADapiproc eglLookup(const char* name) {
    return reinterpret_cast<GLADapiproc>(eglGetProcAddress(name));
}

std::string eglErrorText(const char* what) {
    char code[16];
    // eglGetError also resets the code to success, so the text has to be built before any further
    // EGL call, including those in destroy.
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

} // namespace

EglContext::~EglContext() {
    destroy();
}

bool EglContext::open(std::string* error) {
    if (display_ != nullptr) {
        return true;
    }
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        *error = eglErrorText("eglGetPlatformDisplay(surfaceless)");
        return false;
    }
    EGLint major = 0;
    EGLint minor = 0;
    // Listed before eglInitialize, because that call loads the driver and a later list would
    // already contain it.
    const std::vector<std::string> before = platform::loadedLibraries();
    if (!eglInitialize(display, &major, &minor)) {
        *error = eglErrorText("eglInitialize");
        return false;
    }
    keepDriverMapped(before);
    // EGL starts each thread on OpenGL ES; without this call eglCreateContext would not make a
    // desktop GL context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *error = eglErrorText("eglBindAPI(OpenGL)");
        eglTerminate(display);
        return false;
    }
    display_ = display;
    return true;
}

bool EglContext::tryVersion(int major, int minor) {
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 major,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 minor,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        return false;
    }
    context_ = context;
    return true;
}

bool EglContext::createVersion(int major, int minor, std::string* error) {
    std::string ignored;
    error = error != nullptr ? error : &ignored;
    destroy();
    if (!open(error)) {
        return false;
    }
    if (!tryVersion(major, minor)) {
        *error = eglErrorText("eglCreateContext");
        return false;
    }
    if (!makeCurrent()) {
        *error = eglErrorText("eglMakeCurrent");
        destroy();
        return false;
    }
    // The stored version is the one the context reports, which may be higher than the one
    // requested.
    if (!loadCurrentContext(eglLookup, &major_, &minor_, &renderer_, error)) {
        destroy();
        return false;
    }
    return true;
}

bool EglContext::create(std::string* error, int minMajor, int minMinor) {
    // With a minimum of 4.1 the tries are 4.5, 4.3 and 4.1; 4.0 then ends the loop. Each try
    // starts from a freshly opened display, because createVersion calls destroy first.
    return createNewestCoreContext(
        [this](int major, int minor, std::string* why) { return createVersion(major, minor, why); }, minMajor,
        minMinor, error);
}

bool EglContext::makeCurrent() {
    // Without the null test, eglMakeCurrent would take the missing context as a request to release
    // the current one and report success.
    return context_ != nullptr &&
           eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

void EglContext::destroy() {
    if (display_ == nullptr) {
        return;
    }
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != nullptr) {
        eglDestroyContext(display_, context_);
        context_ = nullptr;
    }
    // Terminating joins the driver's worker threads, so none is left running when the process ends.
    eglTerminate(display_);
    eglReleaseThread();
    display_ = nullptr;
    major_ = 0;
    minor_ = 0;
}

} // namespace host
