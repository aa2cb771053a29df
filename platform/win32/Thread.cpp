// Thread names through SetThreadDescription where Windows has it (Windows 10 1607 and later).
#include "platform/Thread.h"

#include <windows.h>

#include <string>

namespace platform {

void nameCurrentThread(const char* name) {
    // Looked up at run time so the library still loads on systems without the call.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto set = kernel ? reinterpret_cast<SetDescription>(
                            reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")))
                      : nullptr;
    if (!set)
        return;
    std::wstring wide;
    for (const char* c = name; *c; ++c)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*c)); // names are ASCII
    set(GetCurrentThread(), wide.c_str());
}

void lowerCurrentThreadPriority() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

} // namespace platform
