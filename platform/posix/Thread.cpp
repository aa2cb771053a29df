// Thread names through pthread_setname_np (Linux limits them to 15 bytes).
#include "platform/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace platform {

void nameCurrentThread(const char* name) {
#if defined(__linux__)
    char cut[16] = {};
    std::strncpy(cut, name, sizeof cut - 1);
    pthread_setname_np(pthread_self(), cut);
#elif defined(__APPLE__)
    pthread_setname_np(name);
#else
    (void)name;
#endif
}

void lowerCurrentThreadPriority() {
#if defined(__linux__)
    // Linux keeps a nice value per thread; threads started afterwards inherit it.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
#endif
}

} // namespace platform
