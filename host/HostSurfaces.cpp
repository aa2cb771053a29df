// Input texture, output framebuffer, read-back.
#include "host/HostSurfaces.h"

#include <vector>

namespace host {

// Creates the texture a frame reads from and the framebuffer it is drawn into, and moves pixels
// between them and Image buffers. Image rows run top to bottom and GL rows bottom to top, so
// InputTexture flips them on the way in and OutputTarget::readBack flips them on the way out. Both
// classes hold GL names that need the context current for every operation, and a zero name means
// nothing is held. This opaque magenta fills the texels beyond the image, so sampling outside it
// becomes visible.
const uint8_t kOutsideImage[4] = {255, 0, 255, 255};

// A hardware size of zero or less means the image's own size. A 3x2 image with hardware size 4x4
// gets a 64-byte buffer, fills three columns of the two lowest rows and leaves the rest magenta.
bool InputTexture::create(const Image& image, int32_t hardwareWidth, int32_t hardwareHeight) {
    destroy();
    int32_t hw = hardwareWidth > 0 ? hardwareWidth : image.width;
    int32_t hh = hardwareHeight > 0 ? hardwareHeight : image.height;
    if (image.width <= 0 || image.height <= 0 || hw < image.width || hh < image.height) {
        return false;
    }
    // Widened before multiplying, so large sizes do not overflow 32-bit arithmetic.
    std::vector<uint8_t> texels(static_cast<size_t>(hw) * static_cast<size_t>(hh) * 4);
    for (size_t i = 0; i < texels.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) {
            texels[i + c] = kOutsideImage[c];
        }
    }
    // GL rows run from the bottom up: the image's top row lands in texture row height-1.
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* src = image.pixel(0, image.height - 1 - y);
        // The source row is the image's width but the destination steps by the hardware width. At
        // width 3 in hardware width 4, row 1 starts at byte 16 and receives 12 bytes.
        std::copy(src, src + static_cast<size_t>(image.width) * 4,
                  texels.data() + static_cast<size_t>(y) * hw * 4);
    }
    glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping happens at the hardware edge, not the image edge, so coordinates past a smaller
    // image reach the filler colour.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only level 0 exists; this limit keeps the texture complete even if a mipmap filter is set on
    // it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, hw, hh, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    width_ = image.width;
    height_ = image.height;
    hardwareWidth_ = hw;
    hardwareHeight_ = hh;
    return glGetError() == GL_NO_ERROR;
}

bool InputTexture::upload(const Image& image) {
    // New pixels go into the existing storage, so the size must match the one given to create.
    if (id_ == 0 || image.width != width_ || image.height != height_) {
        return false;
    }
    std::vector<uint8_t> rows(image.rgba.size());
    const size_t stride = static_cast<size_t>(image.width) * 4;
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* src = image.pixel(0, image.height - 1 - y);
        std::copy(src, src + stride, rows.data() + static_cast<size_t>(y) * stride);
    }
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, id_);
    // RGBA rows are always a multiple of four bytes, so this alignment matches the tightly packed
    // buffer.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    rows.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return glGetError() == GL_NO_ERROR;
}

void InputTexture::destroy() {
    if (id_ != 0) {
        glDeleteTextures(1, &id_);
        id_ = 0;
    }
    width_ = height_ = hardwareWidth_ = hardwareHeight_ = 0;
}

bool OutputTarget::create(int32_t width, int32_t height) {
    destroy();
    if (width <= 0 || height <= 0) {
        return false;
    }
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // The null pointer allocates storage with undefined contents until something is drawn or fill
    // is called.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    // The check applies to the bound framebuffer, so it comes before the unbinding.
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    width_ = width;
    height_ = height;
    if (!complete || glGetError() != GL_NO_ERROR) {
        destroy();
        return false;
    }
    return true;
}

void OutputTarget::destroy() {
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        framebuffer_ = 0;
    }
    if (texture_ != 0) {
        glDeleteTextures(1, &texture_);
        texture_ = 0;
    }
    width_ = height_ = 0;
}

void OutputTarget::fill(const uint8_t rgba[4]) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Maps bytes to the 0 to 1 range; 128 becomes about 0.502, which RGBA8 stores as 128 again.
    glClearColor(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

Image OutputTarget::readBack() const {
    Image image;
    image.width = width_;
    image.height = height_;
    std::vector<uint8_t> rows(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    GLint previous = 0;
    GLint packAlignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Only the read binding is touched, so the draw framebuffer stays bound throughout.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    image.rgba.resize(rows.size());
    size_t rowBytes = static_cast<size_t>(width_) * 4;
    // With height 2, y = 0 copies GL row 1 and y = 1 copies GL row 0.
    for (int32_t y = 0; y < height_; ++y) {
        std::copy(rows.data() + static_cast<size_t>(height_ - 1 - y) * rowBytes,
                  rows.data() + static_cast<size_t>(height_ - y) * rowBytes,
                  image.rgba.data() + y * rowBytes);
    }
    return image;
}

} // namespace host
