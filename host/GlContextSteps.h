// The steps every headless GL context of the host shares, whatever the window system underneath.
#pragma once

#include <glad/gl.h>

#include <string>

namespace host {

// Tries core versions from 4.5 down, never below minMajor.minMinor; `createVersion(major, minor, &error)`
// makes one. The error of the last try is kept.
template <class CreateVersion>
bool createNewestCoreContext(CreateVersion createVersion, int minMajor, int minMinor, std::string* error) {
    static const int kVersions[][2] = {{4, 5}, {4, 3}, {4, 1}, {4, 0}, {3, 3}};
    std::string last = "no OpenGL core context of a usable version";
    for (const auto& v : kVersions) {
        if (v[0] < minMajor || (v[0] == minMajor && v[1] < minMinor)) {
            break;
        }
        if (createVersion(v[0], v[1], &last)) {
            return true;
        }
    }
    if (error != nullptr) {
        *error = last;
    }
    return false;
}

// With the new context current: loads the host's own GL entry points and reads the version and renderer.
bool loadCurrentContext(GLADloadfunc lookup, int* major, int* minor, std::string* renderer,
                        std::string* error);

} // namespace host
