// File-system services on Windows: shell known folders, wide-character file calls, UTF-8 at the edges.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/FileNames.h"
#include "platform/Files.h"

namespace platform {

namespace {

constexpr size_t kReadBlock = 65536;
constexpr DWORD kVariableBufferUnits = 1024;

const KNOWNFOLDERID& folderId(KnownFolder id) {
    switch (id) {
    case KnownFolder::Documents:
        break;
    }
    return FOLDERID_Documents;
}

} // namespace

std::wstring utf8ToWide(const std::string& text) {
    if (text.empty())
        return std::wstring();
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (units <= 0)
        return std::wstring();
    std::wstring wide(size_t(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &wide[0], units);
    return wide;
}

std::string wideToUtf8(const std::wstring& text) {
    if (text.empty())
        return std::string();
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string utf8(size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &utf8[0], bytes, nullptr, nullptr);
    return utf8;
}

std::string joinPath(const std::string& base, const std::string& name) {
    if (base.empty())
        return name;
    const char last = base.back();
    if (last == '/' || last == '\\')
        return base + name;
    return base + '\\' + name;
}

FileStatus fileStatus(const std::string& path) {
    if (path.empty())
        return FileStatus{};
    // Asking about a pipe's attributes opens it, and a device is never a preset: neither is looked at.
    if (namesWindowsDevice(path))
        return FileStatus{FileKind::Other, 1};
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(utf8ToWide(path).c_str(), GetFileExInfoStandard, &data))
        return FileStatus{};
    const int64_t stamp = int64_t(uint64_t(data.ftLastWriteTime.dwLowDateTime) |
                                  (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32));
    const bool plain = (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    // Every existing file gets a non-zero stamp; 0 stays reserved for "missing".
    return FileStatus{plain ? FileKind::Plain : FileKind::Other, stamp == 0 ? 1 : stamp};
}

int64_t fileStamp(const std::string& path) {
    return fileStatus(path).stamp;
}

bool readWholeFile(const std::string& path, std::string& out, size_t cap) {
    out.clear();
    if (fileStatus(path).kind != FileKind::Plain)
        return false;
    // Shared for reading, writing and deleting, so the host can save or replace the file meanwhile.
    HANDLE file = CreateFileW(utf8ToWide(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The path may name something else by now: only a file on a disk is read.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return false;
    }
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && uint64_t(size.QuadPart) <= cap)
        out.reserve(size_t(size.QuadPart));
    std::string block(kReadBlock, '\0');
    bool complete = true;
    for (;;) {
        DWORD got = 0;
        // A read error is no end of file: half a preset must not pass for the whole of it.
        if (!ReadFile(file, &block[0], DWORD(kReadBlock), &got, nullptr)) {
            complete = false;
            break;
        }
        if (got == 0)
            break;
        if (out.size() + got > cap) {
            complete = false;
            break;
        }
        out.append(block.data(), got);
    }
    CloseHandle(file);
    if (!complete)
        out.clear();
    return complete;
}

std::vector<std::string> listFiles(const std::string& folder, const std::string& extension) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(utf8ToWide(joinPath(folder, "*")).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    const std::string lowerExtension = lowerAscii(extension);
    do {
        // Only plain files count, whatever the others' names end with; this also drops "." and "..".
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
            continue;
        std::string name = wideToUtf8(entry.cFileName);
        if (lowerExtension.empty() || endsWithIgnoringCase(name, lowerExtension))
            names.push_back(std::move(name));
    } while (names.size() < kMaxListedFiles && FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

std::string knownFolderPath(KnownFolder id, const char* variable, const char* subFolder) {
    std::string result;
    PWSTR path = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(folderId(id), 0, nullptr, &path);
    if (SUCCEEDED(hr) && path)
        result = wideToUtf8(path);
    if (path)
        CoTaskMemFree(path);
    if (!result.empty() || !variable)
        return result;

    wchar_t buffer[kVariableBufferUnits];
    const DWORD length = GetEnvironmentVariableW(utf8ToWide(variable).c_str(), buffer, kVariableBufferUnits);
    if (length < 1 || length >= kVariableBufferUnits)
        return result;
    result = wideToUtf8(std::wstring(buffer, length));
    if (subFolder && *subFolder)
        result = joinPath(result, subFolder);
    return result;
}

std::string documentsFolder() {
    return knownFolderPath(KnownFolder::Documents, "USERPROFILE", "Documents");
}

} // namespace platform
