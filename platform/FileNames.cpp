// File-name comparisons shared by every platform's file services.
#include "platform/FileNames.h"

namespace platform {
namespace {

char lowerChar(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

std::string lowerAscii(std::string text) {
    for (char& c : text)
        c = lowerChar(c);
    return text;
}

bool endsWithIgnoringCase(const std::string& name, const std::string& lowerSuffix) {
    if (name.size() < lowerSuffix.size())
        return false;
    const size_t start = name.size() - lowerSuffix.size();
    for (size_t i = 0; i < lowerSuffix.size(); ++i) {
        if (lowerChar(name[start + i]) != lowerSuffix[i])
            return false;
    }
    return true;
}

} // namespace platform
