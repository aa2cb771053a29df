// A headless OpenGL core context on EGL (Mesa's surfaceless platform): no display, no window.
#pragma once

#include <string>

namespace host {

class EglContext {
public:
    EglContext() = default;
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // Creates a core-profile context of the highest version from 4.5 down to `minMajor`.`minMinor`, makes
    // it current on this thread and loads the host's own GL entry points. False with `error` filled.
    bool create(std::string* error, int minMajor = 3, int minMinor = 3);

    // Creates a core-profile context of exactly this version or fails.
    bool createVersion(int major, int minor, std::string* error);

    // Releases the context from this thread and destroys it.
    void destroy();

    bool makeCurrent();
    bool valid() const { return context_ != nullptr; }
    int major() const { return major_; }
    int minor() const { return minor_; }
    // GL_RENDERER of the context, e.g. "llvmpipe (...)".
    const std::string& renderer() const { return renderer_; }

private:
    bool open(std::string* error);
    bool tryVersion(int major, int minor);

    void* display_ = nullptr;
    void* context_ = nullptr;
    int major_ = 0;
    int minor_ = 0;
    std::string renderer_;
};

} // namespace host
