// File-name comparisons shared by every platform's file services.
#pragma once

#include <string>

namespace platform {

// Only ASCII A to Z change: names are UTF-8 and other bytes must stay as they are.
std::string lowerAscii(std::string text);

// Whether name ends with lowerSuffix (already lower-case), comparing without regard to ASCII letter case.
bool endsWithIgnoringCase(const std::string& name, const std::string& lowerSuffix);

} // namespace platform
