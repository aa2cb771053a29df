// File-system services on POSIX systems: stat, readdir and plain reads stand in for the Windows shell calls.
#include "platform/Files.h"
#include "platform/FileNames.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

FileStatus fileStatus(const std::string& path) {
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return FileStatus{};
    // Same meaning as a Windows last-write FILETIME, so stamps compare alike on both systems.
    const int64_t stamp = (int64_t(info.st_mtim.tv_sec) + kUnixEpochInFiletimeSeconds) * 10000000LL +
                          int64_t(info.st_mtim.tv_nsec) / 100;
    return FileStatus{S_ISREG(info.st_mode) ? FileKind::Plain : FileKind::Other, stamp == 0 ? 1 : stamp};
}

int64_t fileStamp(const std::string& path) {
    return fileStatus(path).stamp;
}

bool readWholeFile(const std::string& path, std::string& out, size_t cap) {
    out.clear();
    // A named pipe, a terminal or a socket could hold the open or a read for ever: only plain files are read.
    if (fileStatus(path).kind != FileKind::Plain)
        return false;
    // Without O_NONBLOCK, opening a named pipe waits for a writer, and the path may have become one since the
    // look; O_NOCTTY keeps a terminal from becoming the host's.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // What was opened is a plain file: read it the ordinary way.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (info.st_size > 0 && uint64_t(info.st_size) <= cap)
        out.reserve(size_t(info.st_size));
    std::string block(kReadBlock, '\0');
    bool complete = true;
    for (;;) {
        const ssize_t got = ::read(fd, &block[0], kReadBlock);
        if (got < 0 && errno == EINTR)
            continue;
        // A read error is no end of file: half a preset must not pass for the whole of it.
        if (got < 0) {
            complete = false;
            break;
        }
        if (got == 0)
            break;
        if (out.size() + size_t(got) > cap) {
            complete = false;
            break;
        }
        out.append(block.data(), size_t(got));
    }
    ::close(fd);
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
        // Only plain files count, whatever the others' names end with; this also drops "." and "..".
        if (fileStatus(joinPath(folder, name)).kind != FileKind::Plain)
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
