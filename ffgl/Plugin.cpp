// Default answers of a plugin instance and the host state it keeps.
#include "ffgl/Plugin.h"

#include <cmath>

namespace ffgl {

// Gives the answer a host call gets when a plugin does not override the operation: success for
// lifecycle steps, failure or an empty value for parameter access and drawing. Time, tempo, phase
// and sample rate go into relaxed atomics, while the host's name strings and the buffer list each
// have their own mutex. A buffer's storage is made on first use, whether a write or a read comes
// first.
uint32_t CFFGLPlugin::InitGL(const ViewportRecord*) {
    return kSuccess;
}
uint32_t CFFGLPlugin::DeInitGL() {
    return kSuccess;
}
const char* CFFGLPlugin::GetParameterDisplay(uint32_t) {
    return "";
}
uint32_t CFFGLPlugin::SetFloatParameter(uint32_t, float) {
    return kFail;
}
uint32_t CFFGLPlugin::SetTextParameter(uint32_t, const char*) {
    return kFail;
}
float CFFGLPlugin::GetFloatParameter(uint32_t) {
    return 0.0f;
}
const char* CFFGLPlugin::GetTextParameter(uint32_t) {
    return "";
}
uint32_t CFFGLPlugin::ProcessOpenGL(ProcessOpenGLRecord*) {
    return kFail;
}

uint32_t CFFGLPlugin::SetTime(double seconds) {
    // Stored as sent: a plugin that refuses some times checks them before it calls this.
    hostTime_.store(seconds, std::memory_order_relaxed);
    return kSuccess;
}

uint32_t CFFGLPlugin::SetBeatInfo(float bpm, float barPhase) {
    // Stored as sent: the frame clock decides what a strange tempo or phase means.
    hostBpm_.store(bpm, std::memory_order_relaxed);
    // Two independent stores: a reader running in between can see the new tempo with the old
    // phase.
    hostBarPhase_.store(barPhase, std::memory_order_relaxed);
    return kSuccess;
}

uint32_t CFFGLPlugin::SetHostInfo(const char* name, const char* version) {
    std::lock_guard<std::mutex> lock(hostInfoLock_);
    // Assigning a null pointer to a std::string is undefined, so null becomes an empty string.
    hostName_ = name ? name : "";
    hostVersion_ = version ? version : "";
    return kSuccess;
}

uint32_t CFFGLPlugin::SetSampleRate(uint32_t rate) {
    sampleRate_.store(rate, std::memory_order_relaxed);
    return kSuccess;
}

uint32_t CFFGLPlugin::GetInputStatus(uint32_t input) {
    // With the default maximum of one input, input 0 answers 1 and input 1 answers kFail.
    return input < GetMaxInputs() ? 1u : kFail;
}
const char* CFFGLPlugin::GetShortName() {
    return nullptr;
}

uint32_t CFFGLPlugin::Connect() {
    return kSuccess;
}
uint32_t CFFGLPlugin::Disconnect() {
    return kSuccess;
}
uint32_t CFFGLPlugin::Resize(const ViewportRecord*) {
    return kSuccess;
}

// The caller must hold buffersLock_ and finish with the result before releasing it, as a later
// push_back may move the Buffer.
CFFGLPlugin::Buffer* CFFGLPlugin::ensureBufferUnlocked(uint32_t index) {
    for (Buffer& b : buffers_)
        if (b.index == index)
            return &b;
    const ParamDeclaration* p = GetParamDeclaration(index);
    if (!p || p->type != TypeBuffer)
        return nullptr;
    Buffer fresh;
    fresh.index = index;
    fresh.size = p->bufferElements;
    // A buffer declared with 0 elements still gets one atomic, but its size stays 0, so every
    // element write is refused.
    fresh.values.reset(new std::atomic<float>[fresh.size > 0 ? fresh.size : 1]);
    for (uint32_t i = 0; i < fresh.size; ++i)
        fresh.values[i].store(0.0f, std::memory_order_relaxed);
    // Growing the list moves only the owning pointers, so arrays already handed out stay where
    // they are.
    buffers_.push_back(std::move(fresh));
    return &buffers_.back();
}

bool CFFGLPlugin::SetParamElementValue(uint32_t index, uint32_t element, float value) {
    std::lock_guard<std::mutex> lock(buffersLock_);
    Buffer* b = ensureBufferUnlocked(index);
    if (!b || element >= b->size)
        return false;
    b->values[element].store(value, std::memory_order_relaxed);
    return true;
}

const std::atomic<float>* CFFGLPlugin::GetBufferValues(uint32_t index, uint32_t* size) {
    std::lock_guard<std::mutex> lock(buffersLock_);
    Buffer* b = ensureBufferUnlocked(index);
    *size = b ? b->size : 0;
    // The array may be read after the lock is released, because its elements are atomics and it is
    // never replaced.
    return b ? b->values.get() : nullptr;
}

} // namespace ffgl
