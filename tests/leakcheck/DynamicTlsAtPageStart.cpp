// The leak check at exit survives a dynamic TLS block that starts 16 bytes into a page.
//
// The sanitizer runtime guesses the layout of a dynamic TLS block from its address: one that starts 16 bytes
// into a page is taken for the glibc 2.19 layout, whose header sits just before it, and its start and size are
// read from there. Under glibc 2.25 and later that header is the allocator's own chunk header, so the leak check
// scans a range starting near address 0 and dies ("Tracer caught signal 11"). Which block lands there depends
// only on how many allocations came before, so any change to a test program could make the GL driver's block
// land there: the test environment turns that guess off (intercept_tls_get_addr=0). This program puts a block
// there on purpose and must exit cleanly under that environment.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kMisreadOffset = 16;  // where the runtime expects a glibc 2.19 block to start
constexpr int kSkipped = 77;                    // the block could not be placed: nothing was shown

// Blocks of the module's TLS size, kept reachable so that they are no leak.
void* fillers[1024];

}  // namespace

int main() {
    void* module = dlopen(GLOWBOUND_DYNAMIC_TLS_MODULE, RTLD_NOW);
    if (!module) {
        std::fprintf(stderr, "cannot load %s: %s\n", GLOWBOUND_DYNAMIC_TLS_MODULE, dlerror());
        return 1;
    }
    auto touch = reinterpret_cast<void* (*)()>(dlsym(module, "glowboundTouchDynamicTls"));
    if (!touch) {
        std::fprintf(stderr, "the module has no glowboundTouchDynamicTls\n");
        return 1;
    }
    // The allocator hands out a size class in address order: stop when the next block of that size would start
    // at the misread offset, so that glibc's malloc for the TLS block gets it.
    std::uintptr_t stride = 0;
    void* previous = std::malloc(24);
    fillers[0] = previous;
    for (int i = 1; i < 1024; ++i) {
        void* next = std::malloc(24);
        fillers[i] = next;
        stride = reinterpret_cast<std::uintptr_t>(next) - reinterpret_cast<std::uintptr_t>(previous);
        previous = next;
        if ((reinterpret_cast<std::uintptr_t>(next) + stride) % kPage == kMisreadOffset)
            break;
    }
    auto tls = reinterpret_cast<std::uintptr_t>(touch());
    if (tls % kPage != kMisreadOffset) {
        std::printf("the TLS block landed at %#lx, not %lu bytes into a page: nothing shown\n",
                    static_cast<unsigned long>(tls), static_cast<unsigned long>(kMisreadOffset));
        return kSkipped;
    }
    std::printf("the TLS block starts at %#lx; the leak check runs at exit\n", static_cast<unsigned long>(tls));
    return 0;
}
