// Library threads on Windows: a reference to the DLL for as long as its thread runs, dropped on exit.
#include "platform/LibraryThread.h"

#include <windows.h>

namespace platform {

void runLibraryThread(void (*body)(void*), void* context) {
    HMODULE self = nullptr;
    const bool pinned = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                           reinterpret_cast<LPCWSTR>(&runLibraryThread), &self) != 0;
    body(context);
    if (!pinned)
        return;
    if (self == GetModuleHandleW(nullptr)) {
        FreeLibrary(self); // the program itself: nothing can unmap it, the thread ends normally
        return;
    }
    // The host may have freed the DLL already: this reference can be the last, so no code of the DLL may
    // run after it is dropped, and the thread ends in the same call.
    FreeLibraryAndExitThread(self, 0);
}

void keepLibraryMappedForThreads() {
    // runLibraryThread's reference already keeps the DLL mapped for as long as the thread runs.
}

} // namespace platform
