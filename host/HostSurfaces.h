// What a host gives a plugin to draw with: an input texture (maybe larger than its image) and an output
// framebuffer, both made on the host's own context, and the read-back of the output.
#pragma once

#include <glad/gl.h>

#include <cstdint>

#include "host/Image.h"

namespace host {

// The host's texture of one input: the image sits in the lower left corner of a texture of the hardware
// size; the rest is filled with a colour that no plugin should ever show.
class InputTexture {
public:
    InputTexture() = default;
    ~InputTexture() { destroy(); }
    InputTexture(const InputTexture&) = delete;
    InputTexture& operator=(const InputTexture&) = delete;

    // Hardware size 0 means the image's own size.
    bool create(const Image& image, int32_t hardwareWidth = 0, int32_t hardwareHeight = 0);
    // Replaces the image part with a picture of the same size (the next frame of a clip). Leaves the host's
    // texture binding as it was.
    bool upload(const Image& image);
    void destroy();

    GLuint id() const { return id_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t hardwareWidth() const { return hardwareWidth_; }
    int32_t hardwareHeight() const { return hardwareHeight_; }

private:
    GLuint id_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t hardwareWidth_ = 0;
    int32_t hardwareHeight_ = 0;
};

// The host's output: an RGBA8 texture in a framebuffer of its own.
class OutputTarget {
public:
    OutputTarget() = default;
    ~OutputTarget() { destroy(); }
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    bool create(int32_t width, int32_t height);
    void destroy();

    // Fills the output with one premultiplied colour (0..255 per channel), as a host's previous content.
    void fill(const uint8_t rgba[4]);
    // The output as an image, top row first. Leaves the host's bindings as they were.
    Image readBack() const;

    GLuint framebuffer() const { return framebuffer_; }
    GLuint texture() const { return texture_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

// The colour outside an input's image part: bright magenta, fully opaque.
extern const uint8_t kOutsideImage[4];

} // namespace host
