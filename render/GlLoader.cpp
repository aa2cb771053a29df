// GL loading through glad with the platform's own entry lookup.
#include "render/GlLoader.h"

#include <glad/gl.h>

#include <mutex>

#include "platform/GlLookup.h"
#include "render/GlDraw.h"

namespace fx {
namespace {

GLADapiproc lookup(const char* name) {
    return ::platform::glProcAddress(name);
}

bool loadNow() {
    gladLoadGL(lookup);
    // Without these nothing of the plugin can work, whatever version the driver claims.
    if (glad_glCreateShader == nullptr || glad_glGenVertexArrays == nullptr ||
        glad_glVertexAttribDivisor == nullptr || glad_glGetString == nullptr ||
        glad_glGetIntegerv == nullptr || glad_glGetError == nullptr) {
        return false;
    }
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    discardGlErrors();
    return major > 3 || (major == 3 && minor > 2);
}

} // namespace

bool loadGl() {
    // The answer is shared by every instance; two instances initialising at once load GL once.
    static bool ready = false;
    static std::once_flag once;
    std::call_once(once, [] { ready = loadNow(); });
    return ready;
}

} // namespace fx
