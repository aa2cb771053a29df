// What every headless GL context of the host shares, whatever the window system underneath.
#include "host/GlContext.h"

#include <glad/gl.h>

namespace host {

bool GlContext::create(std::string* error, int minMajor, int minMinor) {
    static const int kVersions[][2] = {{4, 5}, {4, 3}, {4, 1}, {4, 0}, {3, 3}};
    // The error of the last try is the one reported.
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

bool GlContext::loadEntryPoints(ProcLookup lookup, std::string* error) {
    if (gladLoadGL(lookup) == 0) {
        *error = "the GL entry points of the context could not be loaded";
        return false;
    }
    glGetIntegerv(GL_MAJOR_VERSION, &major_);
    glGetIntegerv(GL_MINOR_VERSION, &minor_);
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer_ = name != nullptr ? name : "";
    return true;
}

} // namespace host
