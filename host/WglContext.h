// A hidden-window OpenGL core context on WGL: the Windows host's counterpart of EglContext.
#pragma once

#include <string>

namespace host {

class WglContext {
public:
    WglContext() = default;
    ~WglContext();
    WglContext(const WglContext&) = delete;
    WglContext& operator=(const WglContext&) = delete;

    // Creates a core-profile context of the highest version from 4.5 down to `minMajor`.`minMinor`, makes
    // it current on this thread and loads the host's own GL entry points. False with `error` filled.
    bool create(std::string* error, int minMajor = 3, int minMinor = 3);

    // Creates a core-profile context of exactly this version or fails.
    bool createVersion(int major, int minor, std::string* error);

    // Releases the context from this thread and destroys it with its window.
    void destroy();

    bool makeCurrent();
    bool valid() const { return context_ != nullptr; }
    int major() const { return major_; }
    int minor() const { return minor_; }
    // GL_RENDERER of the context.
    const std::string& renderer() const { return renderer_; }

private:
    bool open(std::string* error);

    void* window_ = nullptr;
    void* deviceContext_ = nullptr;
    void* context_ = nullptr;
    void* createContextAttribs_ = nullptr; // wglCreateContextAttribsARB
    int major_ = 0;
    int minor_ = 0;
    std::string renderer_;
};

} // namespace host
