// Puts the host's GL state back at the end of every processed frame, whatever path the frame took.
#pragma once

#include <glad/gl.h>

#include <cstdint>

namespace fx {

// The constructor records what only the host knows (its framebuffer and viewport); the destructor hands
// the context back in the state an FFGL host expects. Host render thread only.
class GlStateGuard {
public:
    explicit GlStateGuard(GLuint hostFramebuffer);
    ~GlStateGuard();
    GlStateGuard(const GlStateGuard&) = delete;
    GlStateGuard& operator=(const GlStateGuard&) = delete;

    GLuint hostFramebuffer() const { return hostFramebuffer_; }
    // x, y, width, height of the viewport when the frame began.
    const int32_t* viewport() const { return viewport_; }

private:
    GLuint hostFramebuffer_ = 0;
    int32_t viewport_[4] = {0, 0, 0, 0};
};

} // namespace fx
