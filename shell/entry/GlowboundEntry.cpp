// The two exported FFGL entry points of the Glowbound library.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) void* plugMain(uint32_t, void*, void*) {
    return reinterpret_cast<void*>(uintptr_t{0xFFFFFFFFu});
}
__attribute__((visibility("default"))) void SetLogCallback(void (*)(const char*)) {}
}
