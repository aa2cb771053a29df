// Shared libraries through dlopen.
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace platform {

void* openLibrary(const std::string& path, std::string* error) {
    // A path without a slash would be searched for on the library path; a host opens the file it names.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && error) {
        const char* why = dlerror();
        *error = why ? why : "unknown error";
    }
    return handle;
}

void* librarySymbol(void* library, const char* name) {
    return library ? dlsym(library, name) : nullptr;
}

void closeLibrary(void* library) {
    if (library)
        dlclose(library);
}

} // namespace platform
