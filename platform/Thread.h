// Naming the calling thread, so the plugin's own thread is recognisable in the host's debugger and tools.
#pragma once

namespace platform {

// Best effort: names longer than 15 bytes are cut; nothing happens where the system cannot name threads.
void nameCurrentThread(const char* name);

} // namespace platform
