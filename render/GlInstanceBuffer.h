// A vertex array with one buffer of per-instance float attributes, grown on demand.
#pragma once

#include <glad/gl.h>

#include <array>
#include <cstdint>
#include <initializer_list>

namespace fx {

// Attribute i sits at location i: GL_FLOAT, tightly packed in declaration order. GL names live from
// create to release; the destructor never calls GL.
class GlInstanceBuffer {
public:
    GlInstanceBuffer() = default;
    ~GlInstanceBuffer();
    GlInstanceBuffer(const GlInstanceBuffer&) = delete;
    GlInstanceBuffer& operator=(const GlInstanceBuffer&) = delete;

    // Makes the vertex array and the buffer with one attribute per size (floats each), all advancing
    // by `divisor`. Whatever the object held is released first. False when GL gives no names.
    bool create(std::initializer_list<int32_t> attributeSizes, GLuint divisor);

    // Writes `count` instances of floatsPerInstance() floats each. The storage only grows: a smaller
    // upload rewrites the start of the existing storage. Nothing happens without a buffer.
    void upload(const float* data, int32_t count);

    // Points the attributes of the vertex array (bound) at instance `first` onwards, so that a draw's
    // instance 0 is that one.
    void pointAt(int32_t first);

    // Deletes buffer and vertex array; count and capacity back to 0.
    void release();

    GLuint vertexArray() const { return vertexArray_; }
    GLuint buffer() const { return buffer_; }
    int32_t floatsPerInstance() const { return floatsPerInstance_; }
    int32_t count() const { return count_; }
    int64_t capacityBytes() const { return capacity_; }

private:
    static constexpr int kMaxAttributes = 8;

    GLuint vertexArray_ = 0;
    GLuint buffer_ = 0;
    std::array<int32_t, kMaxAttributes> sizes_{}; // floats of each attribute
    int32_t attributes_ = 0;
    int32_t floatsPerInstance_ = 0;
    int32_t count_ = 0;
    int64_t capacity_ = 0;
};

} // namespace fx
