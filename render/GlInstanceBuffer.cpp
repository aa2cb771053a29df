// Instance buffers.
#include "render/GlInstanceBuffer.h"

#include <cassert>
#include <cstdint>

namespace fx {

// Pairs a vertex array with the one buffer its attributes read from. Creation fixes the attribute
// layout and the floats per instance, which upload then uses to turn an instance count into bytes.
// Both GL names must be given back through release before destruction, which only asserts it.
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
    // One name may exist without the other; release deletes whichever was made.
    if (vertexArray_ == 0 || buffer_ == 0) {
        release();
        return false;
    }
    floatsPerInstance_ = floats;
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    GLuint location = 0;
    intptr_t offset = 0;
    for (int32_t size : attributeSizes) {
        glEnableVertexAttribArray(location);
        // The pointer call records the buffer bound at this moment, so it can be unbound
        // afterwards. Sizes {4, 2} give a stride of 24 bytes and offsets 0 and 16.
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, floats * 4,
                              reinterpret_cast<const void*>(offset));
        glVertexAttribDivisor(location, divisor);
        offset += static_cast<intptr_t>(size) * 4;
        ++location;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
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
    // Widened before multiplying, so a large count does not overflow 32 bits.
    int64_t bytes = static_cast<int64_t>(floatsPerInstance_) * count * 4;
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // New storage goes under the same buffer name, so the vertex array's attribute pointers stay
    // valid.
    if (bytes > capacity_) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
        capacity_ = bytes;
    } else if (bytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    count_ = count;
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
    floatsPerInstance_ = 0;
    count_ = 0;
    capacity_ = 0;
}

} // namespace fx
