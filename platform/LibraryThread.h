// Threads of the library's own that must not outlive the library's code.
#pragma once

namespace platform {

// Runs body(context) on the calling thread, a thread the library started, keeping the library mapped until
// body has returned even when its host frees it meanwhile. On Windows, where unloading cannot wait for a
// thread, a thread running inside a DLL ends in this call as soon as body returns, dropping its reference to
// the DLL as its very last step. Elsewhere, and in a program's own code, it just runs body.
void runLibraryThread(void (*body)(void*), void* context);

} // namespace platform
