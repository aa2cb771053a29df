// A headless OpenGL core context for the host: on Linux an EGL context on Mesa's surfaceless platform, on
// Windows a WGL context on a hidden window. No display, nothing shown.
#pragma once

#include <memory>
#include <string>

namespace host {

// One interface, two window systems: GlContext.cpp holds what both share (the version ladder, loading the
// host's own GL entry points); GlContextEgl.cpp and win32/GlContextWgl.cpp hold the window system's half.
class GlContext {
public:
    GlContext();
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Creates a core-profile context of the highest version from 4.5 down to `minMajor`.`minMinor`, makes
    // it current on this thread and loads the host's own GL entry points. False with `error` filled.
    bool create(std::string* error, int minMajor = 3, int minMinor = 3);

    // Creates a core-profile context of exactly this version or fails.
    bool createVersion(int major, int minor, std::string* error);

    // Releases the context from this thread and destroys it (with its window, where there is one).
    void destroy();

    bool makeCurrent();
    bool valid() const;
    int major() const { return major_; }
    int minor() const { return minor_; }
    // GL_RENDERER of the context, e.g. "llvmpipe (...)".
    const std::string& renderer() const { return renderer_; }

private:
    struct WindowSystem; // the window system's handles
    using Proc = void (*)();
    using ProcLookup = Proc (*)(const char* name);

    // With the new context current: loads the host's GL entry points through the window system's lookup and
    // reads the version and the renderer.
    bool loadEntryPoints(ProcLookup lookup, std::string* error);

    std::unique_ptr<WindowSystem> system_;
    int major_ = 0;
    int minor_ = 0;
    std::string renderer_;
};

} // namespace host
