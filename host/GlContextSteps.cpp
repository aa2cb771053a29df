// The steps every headless GL context of the host shares.
#include "host/GlContextSteps.h"

namespace host {

bool loadCurrentContext(GLADloadfunc lookup, int* major, int* minor, std::string* renderer,
                        std::string* error) {
    if (gladLoadGL(lookup) == 0) {
        *error = "the GL entry points of the context could not be loaded";
        return false;
    }
    glGetIntegerv(GL_MAJOR_VERSION, major);
    glGetIntegerv(GL_MINOR_VERSION, minor);
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    *renderer = name != nullptr ? name : "";
    return true;
}

} // namespace host
