// The two exported FFGL entry points of the Glowbound library.
#include "shell/Glowbound.h"

#if defined(_WIN32)
#define GLOWBOUND_EXPORT __declspec(dllexport)
#else
#define GLOWBOUND_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

GLOWBOUND_EXPORT ffgl::Mixed plugMain(uint32_t code, ffgl::Mixed input, void* instance) {
    return ffgl::dispatch(glowboundRegistration(), code, input, instance);
}

GLOWBOUND_EXPORT void SetLogCallback(ffgl::LogCallback callback) {
    ffgl::setLogCallback(callback);
}

} // extern "C"
