// Opening shared libraries and finding their symbols (used by the headless host).
#pragma once

#include <string>

namespace platform {

void* openLibrary(const std::string& path, std::string* error);
void* librarySymbol(void* library, const char* name);
void closeLibrary(void* library);

} // namespace platform
