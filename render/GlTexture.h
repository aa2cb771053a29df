// 2D textures with a single level, and the off-screen render target built on one.
#pragma once

#include <glad/gl.h>

#include <cstdint>

namespace fx {

// One 2D texture. GL names live from create to release; the destructor never calls GL.
class GlTexture {
public:
    GlTexture() = default;
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    // Makes a texture of one level; any texture held before is deleted first. Without pixels the pixel
    // format and type follow the internal format. False, with the object empty, on any failure.
    bool create(int32_t width, int32_t height, GLenum internalFormat, GLint filter, GLint wrap,
                const void* pixels, GLenum pixelFormat, GLenum pixelType);

    // Replaces every texel; the size stays. Does nothing on an empty texture.
    void update(const void* pixels, GLenum pixelFormat, GLenum pixelType);

    // Deletes the texture; the object is empty afterwards.
    void release();

    GLuint id() const { return id_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    GLenum internalFormat() const { return internalFormat_; }

private:
    GLuint id_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    GLenum internalFormat_ = 0;
};

// A texture used as the colour attachment of a framebuffer of our own.
class GlRenderTarget {
public:
    GlRenderTarget() = default;
    ~GlRenderTarget();
    GlRenderTarget(const GlRenderTarget&) = delete;
    GlRenderTarget& operator=(const GlRenderTarget&) = delete;

    // True when the target is usable at this size and format. An unchanged target is kept as it is
    // (nothing bound, nothing cleared); a new one is left bound with its viewport set and cleared.
    bool ensure(int32_t width, int32_t height, GLenum internalFormat, GLint filter, GLint wrap);

    // Deletes framebuffer and texture.
    void release();

    bool usable() const { return framebuffer_ != 0 && texture_.id() != 0; }
    GLuint framebuffer() const { return framebuffer_; }
    const GlTexture& texture() const { return texture_; }

private:
    GlTexture texture_;
    GLuint framebuffer_ = 0;
};

} // namespace fx
