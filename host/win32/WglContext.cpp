// Core-profile context on WGL. WGL needs a window with a pixel format even when nothing is shown, and the
// core-profile entry point exists only once some context is current, so a legacy context comes first.
#include "host/WglContext.h"
#include "host/GlContextSteps.h"

#include <windows.h>

#include <glad/gl.h>

#include "platform/GlLookup.h"

namespace host {
namespace {

using CreateContextAttribs = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

constexpr int kContextMajorVersion = 0x2091;   // WGL_CONTEXT_MAJOR_VERSION_ARB
constexpr int kContextMinorVersion = 0x2092;   // WGL_CONTEXT_MINOR_VERSION_ARB
constexpr int kContextProfileMask = 0x9126;    // WGL_CONTEXT_PROFILE_MASK_ARB
constexpr int kContextCoreProfileBit = 0x0001; // WGL_CONTEXT_CORE_PROFILE_BIT_ARB
constexpr wchar_t kWindowClass[] = L"GlowboundHeadlessHost";

// Casts the platform's result to the function type glad expects. The lookup is meaningful only
// while a context is current, which createVersion arranges before it hands this over.
GLADapiproc lookup(const char* name) {
    return reinterpret_cast<GLADapiproc>(platform::glProcAddress(name));
}

// Call it before any cleanup: GetLastError reports the thread's latest code, and destroy() makes
// further Win32 calls that may change it.
std::string lastErrorText(const char* what) {
    return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

// Succeeds when the class is new or already registered in this process, so several WglContext
// objects can share one class. CS_OWNDC keeps a single device context per window, which matches
// how deviceContext_ is held from open() to destroy().
bool registerWindowClass() {
    WNDCLASSW wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

WglContext::~WglContext() {
    destroy();
}

// Prepares window, pixel format and core-profile entry point, and leaves no context current.
// deviceContext_ doubles as the "already open" mark, so repeated calls from createVersion return
// at once. Any failure after the window is created ends in destroy(), which clears that mark and
// lets the next call start over.
bool WglContext::open(std::string* error) {
    if (deviceContext_ != nullptr) {
        return true;
    }
    if (!registerWindowClass()) {
        *error = lastErrorText("RegisterClass");
        return false;
    }
    HWND window = CreateWindowExW(0, kWindowClass, L"Glowbound host", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        *error = lastErrorText("CreateWindow");
        return false;
    }
    // Stored at once, since destroy() works from the members: a failure in the pixel format or
    // legacy steps would otherwise leave the window behind.
    window_ = window;
    HDC dc = GetDC(window);
    deviceContext_ = dc;
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cAlphaBits = 8;
    const int chosen = ChoosePixelFormat(dc, &format);
    // The pixel format has to be set before wglCreateContext, which refuses a device context
    // without one. It stays fixed for the window's life.
    if (chosen == 0 || !SetPixelFormat(dc, chosen, &format)) {
        *error = lastErrorText("SetPixelFormat");
        destroy();
        return false;
    }
    HGLRC legacy = wglCreateContext(dc);
    if (legacy == nullptr || !wglMakeCurrent(dc, legacy)) {
        *error = lastErrorText("wglCreateContext");
        if (legacy != nullptr) {
            wglDeleteContext(legacy);
        }
        destroy();
        return false;
    }
    // Has to be asked while the legacy context is current; without a current context WGL returns
    // null. The result is kept as an untyped pointer and cast back in createVersion.
    createContextAttribs_ = reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB"));
    // Unbound first, then deleted, and both before the null test, so the legacy context is gone on
    // either path.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    if (createContextAttribs_ == nullptr) {
        *error = "the driver offers no wglCreateContextAttribsARB (no core-profile contexts)";
        destroy();
        return false;
    }
    return true;
}

// Swaps the held context for one of exactly this version, keeping the window between calls. The
// old context is deleted before the new one is requested, so a failed call leaves the object
// without a context. A null error is replaced by a local string.
bool WglContext::createVersion(int major, int minor, std::string* error) {
    std::string ignored;
    error = error != nullptr ? error : &ignored;
    if (context_ != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(static_cast<HGLRC>(context_));
        context_ = nullptr;
    }
    if (!open(error)) {
        return false;
    }
    const int attributes[] = {kContextMajorVersion,   major, kContextMinorVersion, minor, kContextProfileMask,
                              kContextCoreProfileBit, 0};
    auto createContext = reinterpret_cast<CreateContextAttribs>(createContextAttribs_);
    // The null second argument means the new context shares no textures, buffers or other objects
    // with another one.
    HGLRC context = createContext(static_cast<HDC>(deviceContext_), nullptr, attributes);
    // Only the context is missing here, so the window stays for the next attempt. This is what
    // makes stepping down through versions cheap: a refused 4.5 costs one call before 4.4 can be
    // tried.
    if (context == nullptr) {
        *error = lastErrorText("wglCreateContextAttribsARB");
        return false;
    }
    context_ = context;
    if (!makeCurrent()) {
        *error = lastErrorText("wglMakeCurrent");
        destroy();
        return false;
    }
    // Needs the context current, as it resolves entry points through lookup and receives the
    // version and renderer fields to fill. On failure the whole window is torn down, not just the
    // context.
    if (!loadCurrentContext(lookup, &major_, &minor_, &renderer_, error)) {
        destroy();
        return false;
    }
    return true;
}

// Supplies createVersion as the attempt to make for each candidate version. The lambda captures
// this, so it is valid only during the call.
bool WglContext::create(std::string* error, int minMajor, int minMinor) {
    return createNewestCoreContext(
        [this](int major, int minor, std::string* why) { return createVersion(major, minor, why); }, minMajor,
        minMinor, error);
}

// Binds the context to the calling thread. Without a context it returns false and leaves the
// thread's current binding alone.
bool WglContext::makeCurrent() {
    return context_ != nullptr &&
           wglMakeCurrent(static_cast<HDC>(deviceContext_), static_cast<HGLRC>(context_)) == TRUE;
}

// Order matters: unbind and delete the context, release the device context while its window
// exists, then destroy the window. Null tests make it usable on a partly opened object, from
// open()'s failure paths, and more than once.
void WglContext::destroy() {
    if (context_ != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(static_cast<HGLRC>(context_));
        context_ = nullptr;
    }
    if (deviceContext_ != nullptr) {
        ReleaseDC(static_cast<HWND>(window_), static_cast<HDC>(deviceContext_));
        deviceContext_ = nullptr;
    }
    if (window_ != nullptr) {
        DestroyWindow(static_cast<HWND>(window_));
        window_ = nullptr;
    }
    createContextAttribs_ = nullptr;
    major_ = 0;
    minor_ = 0;
}

} // namespace host
