// Library threads elsewhere: unloading the library stops and joins them (see the slice loader), and one that
// cannot be stopped in time keeps the library mapped for good.
#include "platform/LibraryThread.h"

#include "platform/LoadedLibraries.h"

#include <dlfcn.h>
#include <link.h>

namespace platform {

void runLibraryThread(void (*body)(void*), void* context) {
    body(context);
}

void keepLibraryMappedForThreads() {
    Dl_info info;
    link_map* library = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&keepLibraryMappedForThreads), &info,
                reinterpret_cast<void**>(&library), RTLD_DL_LINKMAP) == 0 ||
        library == nullptr)
        return;
    // The program itself (an empty name) is never unmapped.
    if (library->l_name == nullptr || library->l_name[0] == '\0')
        return;
    keepLibraryLoaded(library->l_name);
}

} // namespace platform
