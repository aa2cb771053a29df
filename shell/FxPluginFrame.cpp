// FxPlugin's GL life cycle and the protected frame flow.
#include "shell/FxPlugin.h"

namespace fx {

uint32_t FxPlugin::InitGL(const ffgl::ViewportRecord*) {
    glInitTried = false;
    glReady = false;
    return ffgl::kSuccess;
}

uint32_t FxPlugin::DeInitGL() {
    glInitTried = false;
    glReady = false;
    return ffgl::kSuccess;
}

uint32_t FxPlugin::ProcessOpenGL(ffgl::ProcessOpenGLRecord*) {
    return ffgl::kFail;
}

} // namespace fx
