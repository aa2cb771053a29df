// Naming the calling thread, so the plugin's own thread is recognisable in the host's debugger and tools, and
// giving background work way to the host's own threads.
#pragma once

namespace platform {

// Best effort: names longer than 15 bytes are cut; nothing happens where the system cannot name threads.
void nameCurrentThread(const char* name);

// Best effort: the calling thread (and the threads it starts afterwards) runs below the host's render thread,
// so that background work takes the cores the host leaves idle.
void lowerCurrentThreadPriority();

} // namespace platform
