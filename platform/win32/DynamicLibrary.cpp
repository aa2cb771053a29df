// Shared libraries through LoadLibraryW.
#include "platform/DynamicLibrary.h"

#include <windows.h>

namespace platform {

// Converts the UTF-8 path to UTF-16 in two calls, one for the size and one to fill, then loads it.
// The length -1 makes n count the terminating null, so "a.dll" gives 6. The returned module handle
// serves librarySymbol until closeLibrary releases it; both accept null.
void* openLibrary(const std::string& path, std::string* error) {
    int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? n : 1, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, &wide[0], n);
    HMODULE module = LoadLibraryW(wide.c_str());
    if (!module && error)
        *error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}

void* librarySymbol(void* library, const char* name) {
    return library ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name)) : nullptr;
}

void closeLibrary(void* library) {
    if (library)
        FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace platform
