// Looks up OpenGL entry points of the context current on the calling thread, for the GL loader.
#pragma once

namespace platform {

using GlProc = void (*)();

// The address of the named GL function for the current context, or null when it cannot be found.
// Safe to call from several threads; the one-time library set-up behind it runs once per process.
GlProc glProcAddress(const char* name);

} // namespace platform
