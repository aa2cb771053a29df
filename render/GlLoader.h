// Loads the OpenGL entry points once per process, from the context current when it first runs.
#pragma once

namespace fx {

// True when GL is ready: every entry point needed is loaded and the context is 3.3 or later.
// Loads on the first call in the process; afterwards answers from the stored result without touching GL.
// Host render thread, with the host's context current.
bool loadGl();

} // namespace fx
