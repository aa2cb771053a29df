// File-name comparisons shared by every platform's file services.
#pragma once

#include <string>

namespace platform {

// Only ASCII A to Z change: names are UTF-8 and other bytes must stay as they are.
std::string lowerAscii(std::string text);

// Whether name ends with lowerSuffix (already lower-case), comparing without regard to ASCII letter case.
bool endsWithIgnoringCase(const std::string& name, const std::string& lowerSuffix);

// Whether a path, read the Windows way (either slash), names a device or a pipe rather than a file that could
// lie on a disk: anything in the device namespace ("\\.\"), "\\?\" forms other than a drive, "UNC\" or a
// volume, the "pipe" and "IPC$" shares of a server, and a last part that is a reserved device name (CON, PRN,
// AUX, NUL, COM0 to COM9, LPT0 to LPT9, CONIN$, CONOUT$), whatever extension or trailing blanks follow it.
bool namesWindowsDevice(const std::string& path);

} // namespace platform
