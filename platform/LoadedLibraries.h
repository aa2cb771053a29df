// The shared libraries mapped into this process, and keeping one mapped until the process ends.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Paths of every shared library mapped right now (the main program excluded).
std::vector<std::string> loadedLibraries();

// Keeps an already loaded library mapped until the process exits, whoever closes it.
void keepLibraryLoaded(const std::string& path);

} // namespace platform
