// File-name comparisons shared by every platform's file services.
#include "platform/FileNames.h"

#include <algorithm>
#include <iterator>

namespace platform {
namespace {

char lowerChar(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The part of text from start up to the next backslash (or the end), lower-cased.
std::string lowerComponent(const std::string& text, size_t start) {
    const size_t end = text.find('\\', start);
    return lowerAscii(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

// The share a UNC path ("server\share\...", without its leading backslashes) names.
bool isPipeShare(const std::string& unc) {
    const size_t slash = unc.find('\\');
    if (slash == std::string::npos)
        return false;
    const std::string share = lowerComponent(unc, slash + 1);
    return share == "pipe" || share == "ipc$";
}

// A reserved device name: Windows finds the device whatever folder or extension the path gives it.
bool isReservedDeviceName(std::string name) {
    name = lowerAscii(name.substr(0, name.find('.')));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    static const char* const kNames[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    if (std::find_if(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; }) !=
        std::end(kNames))
        return true;
    return name.size() == 4 && (name.compare(0, 3, "com") == 0 || name.compare(0, 3, "lpt") == 0) &&
           name[3] >= '0' && name[3] <= '9';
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

bool namesWindowsDevice(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    if (p.compare(0, 4, "\\\\.\\") == 0 || p == "\\\\.")
        return true; // the device namespace: pipes, consoles, ports, raw volumes
    if (p.compare(0, 4, "\\\\?\\") == 0) {
        const std::string rest = p.substr(4);
        if (lowerAscii(rest.substr(0, 4)) == "unc\\") {
            if (isPipeShare(rest.substr(4)))
                return true;
        } else if (!(rest.size() >= 2 && isLetter(rest[0]) && rest[1] == ':') &&
                   lowerAscii(rest.substr(0, 7)) != "volume{") {
            return true; // GLOBALROOT, pipe and other object-manager names
        }
    } else if (p.compare(0, 2, "\\\\") == 0 && isPipeShare(p.substr(2))) {
        return true; // a server's named pipes
    }
    // The last part of the path, after any folder and after a drive ("C:NUL").
    size_t start = p.find_last_of('\\');
    start = start == std::string::npos ? 0 : start + 1;
    if (start == 0 && p.size() >= 2 && isLetter(p[0]) && p[1] == ':')
        start = 2;
    return isReservedDeviceName(p.substr(start));
}

} // namespace platform
