// The WGL half of GlContext. WGL needs a window with a pixel format even when nothing is shown, and the
// core-profile entry point exists only once some context is current, so a legacy context comes first.
#include "host/GlContext.h"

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

using Proc = void (*)();

// Adapts the platform lookup to the loader's callback type. createVersion passes it on only after
// the new context is current, because WGL resolves driver functions for the current context.
Proc lookup(const char* name) {
    return platform::glProcAddress(name);
}

// Reads the thread's last error at the moment of the call, so it has to run directly after the
// failed Win32 call. Every failure path below builds its text before it cleans up, as the cleanup
// calls may overwrite the code.
std::string lastErrorText(const char* what) {
    return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

// A window class is registered once per process, so a second context finds it already there; that
// counts as success. CS_OWNDC gives the window one private device context for its whole life,
// which lets open() keep the handle instead of fetching it for each use.
bool registerWindowClass() {
    WNDCLASSW wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

// The Win32 handles behind GlContext. A non-null deviceContext marks the set as opened, and a
// non-null context implies that window, deviceContext and createContextAttribs are set too. The
// context can be replaced while the other three stay.
struct GlContext::WindowSystem {
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC context = nullptr;
    CreateContextAttribs createContextAttribs = nullptr; // wglCreateContextAttribsARB

    // The hidden window with its pixel format, and the core-profile entry point; made once, kept until
    // destroy.
    bool open(std::string* error);
    void close();
};

// Allocates only the empty handle set; no window or context exists until createVersion is called.
GlContext::GlContext() : system_(std::make_unique<WindowSystem>()) {}

GlContext::~GlContext() {
    destroy();
}

bool GlContext::valid() const {
    return system_->context != nullptr;
}

// Builds everything a core context needs except the context itself. Each failure after the window
// exists goes through close(), so a later call starts again from nothing. On success no context is
// current on this thread.
bool GlContext::WindowSystem::open(std::string* error) {
    if (deviceContext != nullptr) {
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
    // Window and device context go into the members before the pixel format is tried, so close()
    // can find and release them if a later step fails.
    this->window = window;
    HDC dc = GetDC(window);
    deviceContext = dc;
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cAlphaBits = 8;
    // ChoosePixelFormat returns 0 when nothing fits. A window's pixel format can be set only once,
    // so all versions tried on this window share this format.
    const int chosen = ChoosePixelFormat(dc, &format);
    if (chosen == 0 || !SetPixelFormat(dc, chosen, &format)) {
        *error = lastErrorText("SetPixelFormat");
        close();
        return false;
    }
    HGLRC legacy = wglCreateContext(dc);
    if (legacy == nullptr || !wglMakeCurrent(dc, legacy)) {
        *error = lastErrorText("wglCreateContext");
        if (legacy != nullptr) {
            wglDeleteContext(legacy);
        }
        close();
        return false;
    }
    // wglGetProcAddress answers only while a context is current, so this has to come before the
    // legacy context is released. The pointer is used later with the same device context and pixel
    // format.
    createContextAttribs = reinterpret_cast<CreateContextAttribs>(
        reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    // The legacy context has served its purpose whether or not the entry point was found, so it is
    // dropped before the null test and neither outcome leaks it.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    if (createContextAttribs == nullptr) {
        *error = "the driver offers no wglCreateContextAttribsARB (no core-profile contexts)";
        close();
        return false;
    }
    return true;
}

// Tears down in reverse order of creation: the context is unbound before deletion, and the device
// context is released while its window still exists. Each handle is tested and then nulled, so a
// half-opened set and repeated calls both work.
void GlContext::WindowSystem::close() {
    if (context != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        context = nullptr;
    }
    if (deviceContext != nullptr) {
        ReleaseDC(window, deviceContext);
        deviceContext = nullptr;
    }
    if (window != nullptr) {
        DestroyWindow(window);
        window = nullptr;
    }
    createContextAttribs = nullptr;
}

// Replaces any context this object holds with one of the requested version. The window is opened
// on the first call and reused after that. A null error is redirected to a local string, so the
// code below can write to it without testing.
bool GlContext::createVersion(int major, int minor, std::string* error) {
    std::string ignored;
    error = error != nullptr ? error : &ignored;
    WindowSystem& ws = *system_;
    if (ws.context != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(ws.context);
        ws.context = nullptr;
    }
    if (!ws.open(error)) {
        return false;
    }
    // Name and value pairs ended by a 0. For version 4.5 the list reads major 4, minor 5, profile
    // mask core, 0.
    const int attributes[] = {kContextMajorVersion,   major, kContextMinorVersion, minor, kContextProfileMask,
                              kContextCoreProfileBit, 0};
    ws.context = ws.createContextAttribs(ws.deviceContext, nullptr, attributes);
    // A refused version leaves window, device context and entry point in place, so the caller can
    // try a lower version without opening them again. The later failures destroy everything.
    if (ws.context == nullptr) {
        *error = lastErrorText("wglCreateContextAttribsARB");
        return false;
    }
    if (!makeCurrent()) {
        *error = lastErrorText("wglMakeCurrent");
        destroy();
        return false;
    }
    if (!loadEntryPoints(lookup, error)) {
        destroy();
        return false;
    }
    return true;
}

bool GlContext::makeCurrent() {
    return system_->context != nullptr && wglMakeCurrent(system_->deviceContext, system_->context) == TRUE;
}

// The emptied handle set stays allocated, so createVersion can be called again afterwards.
void GlContext::destroy() {
    system_->close();
    major_ = 0;
    minor_ = 0;
}

} // namespace host
