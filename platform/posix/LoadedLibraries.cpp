// Loaded libraries through the dynamic linker's own list.
#include "platform/LoadedLibraries.h"

#include <dlfcn.h>
#include <link.h>

namespace platform {

std::vector<std::string> loadedLibraries() {
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            }
            return 0;
        },
        &paths);
    return paths;
}

void keepLibraryLoaded(const std::string& path) {
    // The reference taken here is never dropped, and RTLD_NODELETE outlives every other one.
    dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace platform
