// The steered steady clock. The definition of std::chrono::steady_clock::now below replaces the C++ library's
// in this process: the executable exports it (see host/CMakeLists.txt), and the dynamic linker binds every
// library's reference to the executable's definition first.
#include "VirtualClock.h"

#include <chrono>
#include <cmath>
#include <dlfcn.h>
#include <time.h>

namespace {

thread_local bool tSteered = false;
thread_local double tSeconds = 0.0;

timespec monotonicNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts;
}

} // namespace

std::chrono::steady_clock::time_point std::chrono::steady_clock::now() noexcept {
    using namespace std::chrono;
    if (tSteered) {
        const auto ns = std::llround((render_tool::virtual_clock::kBase + tSeconds) * 1e9);
        return time_point(duration_cast<duration>(nanoseconds(ns)));
    }
    const timespec ts = monotonicNow();
    return time_point(duration_cast<duration>(seconds(ts.tv_sec) + nanoseconds(ts.tv_nsec)));
}

namespace render_tool::virtual_clock {

void set(double seconds) {
    tSteered = true;
    tSeconds = seconds;
}

void release() {
    tSteered = false;
}

double realSeconds() {
    const timespec ts = monotonicNow();
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

bool steersLoadedLibraries() {
    using Now = std::chrono::steady_clock::time_point (*)() noexcept;
    void* bound = dlsym(RTLD_DEFAULT, "_ZNSt6chrono3_V212steady_clock3nowEv");
    return bound == reinterpret_cast<void*>(static_cast<Now>(&std::chrono::steady_clock::now));
}

} // namespace render_tool::virtual_clock
