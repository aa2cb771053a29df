// Instance buffers.
#include "render/GlInstanceBuffer.h"

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace fx {

// Keeps a vertex array and its one buffer in step: create stores the attribute sizes and records
// the layout, upload fills the buffer, and pointAt shifts where the attributes start reading.
// Since both GL names must be gone by destruction, release has to run first, while the context is
// still current.
GlInstanceBuffer::~GlInstanceBuffer() {
    assert(vertexArray_ == 0 && buffer_ == 0 && "GlInstanceBuffer destroyed while its GL objects are alive");
}

bool GlInstanceBuffer::create(std::initializer_list<int32_t> attributeSizes, GLuint divisor) {
    release();
    int32_t floats = 0;
    for (int32_t size : attributeSizes) {
        floats += size;
    }
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &buffer_);
    // One name may exist without the other; release deletes whichever does and leaves the object
    // empty.
    if (vertexArray_ == 0 || buffer_ == 0) {
        release();
        return false;
    }
    assert(attributeSizes.size() <= std::size_t(kMaxAttributes));
    floatsPerInstance_ = floats;
    attributes_ = 0;
    for (int32_t size : attributeSizes) {
        sizes_[size_t(attributes_++)] = size;
    }
    glBindVertexArray(vertexArray_);
    for (GLuint location = 0; location < GLuint(attributes_); ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, divisor);
    }
    // Needs the sizes and the stride stored above, and the vertex array bound, since that is what
    // records the pointers.
    pointAt(0);
    glBindVertexArray(0);
    count_ = 0;
    capacity_ = 0;
    return true;
}

void GlInstanceBuffer::upload(const float* data, int32_t count) {
    if (buffer_ == 0) {
        return;
    }
    if (count < 0) {
        count = 0;
    }
    int64_t bytes = static_cast<int64_t>(floatsPerInstance_) * count * 4;
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // Growing replaces the storage under the same buffer name, so the recorded attribute pointers
    // stay valid.
    if (bytes > capacity_) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
        capacity_ = bytes;
    } else if (bytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    count_ = count;
}

void GlInstanceBuffer::pointAt(int32_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // With sizes {4, 4, 4, 4} the stride is 64 bytes, so first = 3 starts at byte 192 and the
    // attributes at 192, 208, 224 and 240.
    intptr_t offset = static_cast<intptr_t>(first) * floatsPerInstance_ * 4;
    for (GLuint location = 0; location < GLuint(attributes_); ++location) {
        glVertexAttribPointer(location, sizes_[location], GL_FLOAT, GL_FALSE, floatsPerInstance_ * 4,
                              reinterpret_cast<const void*>(offset));
        offset += static_cast<intptr_t>(sizes_[location]) * 4;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlInstanceBuffer::release() {
    if (buffer_ != 0) {
        glDeleteBuffers(1, &buffer_);
        buffer_ = 0;
    }
    if (vertexArray_ != 0) {
        glDeleteVertexArrays(1, &vertexArray_);
        vertexArray_ = 0;
    }
    attributes_ = 0;
    floatsPerInstance_ = 0;
    count_ = 0;
    capacity_ = 0;
}

} // namespace fx
