// Threads of the library's own that must not outlive the library's code.
#pragma once

namespace platform {

// Runs body(context) on the calling thread, a thread the library started, keeping the library mapped until
// body has returned even when its host frees it meanwhile. On Windows, where unloading cannot wait for a
// thread, a thread running inside a DLL ends in this call as soon as body returns, dropping its reference to
// the DLL as its very last step. Elsewhere, and in a program's own code, it just runs body.
void runLibraryThread(void (*body)(void*), void* context);

// For a library thread that may outlive the host's hold on the library (a read that does not return): keeps
// the library that holds this code mapped until the process ends, whoever closes it. It must come before the
// host's unload begins (an unload already under way unmaps the library regardless). Nothing happens in a
// program's own code, nor on Windows, where runLibraryThread's reference already keeps the DLL mapped for as
// long as its thread runs. Cheap to repeat.
void keepLibraryMappedForThreads();

} // namespace platform
