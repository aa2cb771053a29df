// File-system services on POSIX systems: stat, readdir and stdio stand in for the Windows shell calls.
#include "platform/Files.h"
#include "platform/FileNames.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace platform {

namespace {

// Seconds from 1601-01-01 (FILETIME epoch) to 1970-01-01 (Unix epoch).
constexpr int64_t kUnixEpochInFiletimeSeconds = 11644473600LL;
constexpr size_t kReadBlock = 65536;

} // namespace

std::string joinPath(const std::string& base, const std::string& name) {
    if (base.empty())
        return name;
    const char last = base.back();
    if (last == '/' || last == '\\')
        return base + name;
    return base + '/' + name;
}

int64_t fileStamp(const std::string& path) {
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return 0;
    // Same meaning as a Windows last-write FILETIME, so stamps compare alike on both systems.
    const int64_t stamp = (int64_t(info.st_mtim.tv_sec) + kUnixEpochInFiletimeSeconds) * 10000000LL +
                          int64_t(info.st_mtim.tv_nsec) / 100;
    return stamp == 0 ? 1 : stamp;
}

bool readWholeFile(const std::string& path, std::string& out, size_t cap) {
    out.clear();
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file)
        return false;
    struct stat info;
    if (::fstat(fileno(file), &info) == 0) {
        // A folder opens fine here but is no file to read.
        if (S_ISDIR(info.st_mode)) {
            std::fclose(file);
            return false;
        }
        if (info.st_size > 0 && size_t(info.st_size) <= cap)
            out.reserve(size_t(info.st_size));
    }
    std::string block(kReadBlock, '\0');
    for (;;) {
        const size_t got = std::fread(&block[0], 1, kReadBlock, file);
        if (got == 0)
            break;
        if (out.size() + got > cap) {
            std::fclose(file);
            out.clear();
            return false;
        }
        out.append(block.data(), got);
    }
    // A read error is no end of file: half a preset must not pass for the whole of it.
    const bool complete = !std::ferror(file);
    std::fclose(file);
    if (!complete)
        out.clear();
    return complete;
}

std::vector<std::string> listFiles(const std::string& folder, const std::string& extension) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return names;
    const std::string lowerExtension = lowerAscii(extension);
    while (names.size() < kMaxListedFiles) {
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const std::string name = entry->d_name;
        if (!lowerExtension.empty() && !endsWithIgnoringCase(name, lowerExtension))
            continue;
        // Folders never count, whatever their names end with; this also drops "." and "..".
        struct stat info;
        if (::stat(joinPath(folder, name).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

std::string knownFolderPath(KnownFolder id, const char* variable, const char* subFolder) {
    std::string result;
    // The home folder's own Documents takes the place of the shell's known-folder answer.
    if (id == KnownFolder::Documents) {
        const char* home = std::getenv("HOME");
        if (home && *home)
            result = joinPath(home, "Documents");
    }
    if (!result.empty() || !variable)
        return result;
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return result;
    result = value;
    if (subFolder && *subFolder)
        result = joinPath(result, subFolder);
    return result;
}

std::string documentsFolder() {
    return knownFolderPath(KnownFolder::Documents, "USERPROFILE", "Documents");
}

} // namespace platform
