// Textures and the render target.
#include "render/GlTexture.h"

#include <cassert>

#include "render/GlDraw.h"

namespace fx {
namespace {

// Without pixels GL still checks that format and type suit the internal format, so they are derived.
void pixelLayoutFor(GLenum internalFormat, GLenum& format, GLenum& type) {
    switch (internalFormat) {
    case GL_R8:
        // The 8-bit cases set only the format and keep the caller's type: a GL_R8 request arriving
        // with GL_RGBA and GL_UNSIGNED_BYTE leaves as GL_RED with GL_UNSIGNED_BYTE.
        format = GL_RED;
        break;
    case GL_R16F:
    case GL_R32F:
        format = GL_RED;
        type = GL_FLOAT;
        break;
    case GL_RG8:
        format = GL_RG;
        break;
    case GL_RG16F:
    case GL_RG32F:
        format = GL_RG;
        type = GL_FLOAT;
        break;
    case GL_RGBA16F:
    case GL_RGBA32F:
        // The format stays as the caller passed it; GlRenderTarget passes GL_RGBA, which suits
        // these two.
        type = GL_FLOAT;
        break;
    default:
        break;
    }
}

} // namespace

GlTexture::~GlTexture() {
    // Deleting a texture needs a current context, which a destructor cannot count on, so the owner
    // calls release first.
    assert(id_ == 0 && "GlTexture destroyed while its GL texture is alive");
}

bool GlTexture::create(int32_t width, int32_t height, GLenum internalFormat, GLint filter, GLint wrap,
                       const void* pixels, GLenum pixelFormat, GLenum pixelType) {
    // Releasing before the size check means that every failure below leaves the object empty
    // rather than holding the previous texture.
    release();
    if (width <= 0 || height <= 0) {
        return false;
    }
    // An error left by earlier work must not count against this texture.
    discardGlErrors();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) {
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Only level 0 is ever filled. GL's default maximum level would make a mipmapping filter treat
    // the texture as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Rows are tightly packed. A GL_R8 image 3 texels wide has 3 bytes per row, while an alignment
    // of 4 would make GL step 4 bytes and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (pixels == nullptr) {
        pixelLayoutFor(internalFormat, pixelFormat, pixelType);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, pixelFormat,
                 pixelType, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The name stays in a local until GL has accepted the upload, so a refused size or format
    // never shows through id().
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return false;
    }
    id_ = texture;
    width_ = width;
    height_ = height;
    internalFormat_ = internalFormat;
    return true;
}

void GlTexture::update(const void* pixels, GLenum pixelFormat, GLenum pixelType) {
    if (id_ == 0) {
        return;
    }
    // This binds on whichever unit is active and leaves that unit empty, so callers bind the
    // texture again before drawing.
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, pixelFormat, pixelType, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GlTexture::release() {
    if (id_ != 0) {
        glDeleteTextures(1, &id_);
    }
    id_ = 0;
    width_ = 0;
    height_ = 0;
    internalFormat_ = 0;
}

GlRenderTarget::~GlRenderTarget() {
    assert(framebuffer_ == 0 && "GlRenderTarget destroyed while its GL framebuffer is alive");
}

bool GlRenderTarget::ensure(int32_t width, int32_t height, GLenum internalFormat, GLint filter, GLint wrap) {
    // Filter and wrap are not compared: a target kept at the same size and format keeps the ones
    // it was made with.
    if (usable() && texture_.width() == width && texture_.height() == height &&
        texture_.internalFormat() == internalFormat) {
        return true;
    }
    release();
    if (!texture_.create(width, height, internalFormat, filter, wrap, nullptr, GL_RGBA, GL_UNSIGNED_BYTE)) {
        return false;
    }
    glGenFramebuffers(1, &framebuffer_);
    if (framebuffer_ == 0) {
        texture_.release();
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_.id(), 0);
    // An incomplete framebuffer gives up its texture too, so usable() cannot be true for half a
    // target. Deleting the bound framebuffer returns the binding to 0.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        release();
        return false;
    }
    glViewport(0, 0, width, height);
    // The scissor box also limits clears, so with it on, parts of the new texture could keep
    // undefined texels.
    glDisable(GL_SCISSOR_TEST);
    clearTransparent();
    return true;
}

void GlRenderTarget::release() {
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        framebuffer_ = 0;
    }
    texture_.release();
}

} // namespace fx
