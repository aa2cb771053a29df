// File helpers of the slice source tests: test data, the real presets, and throw-away folder trees.
#pragma once

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>
#endif

namespace fxtest {

// A relative path written with "/" in the platform's own spelling, as the slice source joins paths.
inline std::string native(std::string relative) {
#ifdef _WIN32
    for (char& c : relative)
        c = c == '/' ? '\\' : c;
#endif
    return relative;
}

inline std::string dataFile(const std::string& name) {
    return std::string(GLOWBOUND_TEST_DATA) + "/" + name;
}

inline std::string realPresetFile(const std::string& name) {
    return std::string(GLOWBOUND_REAL_PRESETS) + "/" + name;
}

inline bool haveRealPresets() {
    struct stat info;
    return ::stat(GLOWBOUND_REAL_PRESETS, &info) == 0 && S_ISDIR(info.st_mode);
}

inline std::string readText(const std::string& path) {
    std::string text;
    EXPECT_TRUE(platform::readWholeFile(path, text, size_t(1) << 30)) << path;
    return text;
}

// A folder tree under the system's temporary folder, removed again with everything in it.
class TempTree {
public:
#ifdef _WIN32
    TempTree() {
        wchar_t temp[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
        static unsigned serial = 0;
        for (int attempt = 0; n > 0 && attempt < 100 && root_.empty(); ++attempt) {
            const std::string candidate = platform::wideToUtf8(std::wstring(temp, n)) + "glowbound-test-" +
                                          std::to_string(GetCurrentProcessId()) + "-" +
                                          std::to_string(++serial);
            if (CreateDirectoryW(platform::utf8ToWide(candidate).c_str(), nullptr))
                root_ = candidate;
        }
    }
    ~TempTree() {
        if (!root_.empty())
            removeTree(root_);
    }
#else
    TempTree() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/glowbound-test-XXXXXX";
        if (::mkdtemp(&pattern[0]))
            root_ = pattern;
    }
    ~TempTree() {
        if (!root_.empty())
            ::nftw(root_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
#endif
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const {
        return root_;
    }
    std::string path(const std::string& relative) const {
        return platform::joinPath(root_, native(relative));
    }

    // Writes the file (making its folders) and gives it the last-write time seconds (Unix time), when not 0.
    // The file is replaced in one step, text and time together, so a worker polling it never sees it half
    // done.
    std::string write(const std::string& relative, const std::string& text, long long seconds = 0) const {
        makeFolders(relative);
        const std::string full = path(relative);
        const std::string partial = full + ".partial~";
#ifdef _WIN32
        std::FILE* f = _wfopen(platform::utf8ToWide(partial).c_str(), L"wb");
#else
        std::FILE* f = std::fopen(partial.c_str(), "wb");
#endif
        EXPECT_NE(f, nullptr) << partial;
        if (!f)
            return full;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        if (seconds != 0)
            touch(relative + ".partial~", seconds);
#ifdef _WIN32
        // A worker may hold the old file open for a moment while it reads it, and Windows refuses to replace
        // an open file: try again for a little while.
        bool moved = false;
        for (int attempt = 0; attempt < 2000 && !moved; ++attempt) {
            moved = MoveFileExW(platform::utf8ToWide(partial).c_str(), platform::utf8ToWide(full).c_str(),
                                MOVEFILE_REPLACE_EXISTING) != 0;
            if (!moved)
                Sleep(1);
        }
        EXPECT_TRUE(moved) << full;
#else
        EXPECT_EQ(::rename(partial.c_str(), full.c_str()), 0) << full;
#endif
        return full;
    }

    // Sets the last-write time to seconds (and nanoseconds) after the Unix epoch.
    void touch(const std::string& relative, long long seconds, long nanoseconds = 0) const {
#ifdef _WIN32
        // FILETIME: 100-ns units since 1601, which lies 11644473600 s before the Unix epoch.
        const unsigned long long stamp =
            (static_cast<unsigned long long>(seconds) + 11644473600ULL) * 10000000ULL + nanoseconds / 100;
        const FILETIME time{DWORD(stamp & 0xFFFFFFFFu), DWORD(stamp >> 32)};
        HANDLE file = CreateFileW(platform::utf8ToWide(path(relative)).c_str(), FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr); // folders too
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << relative;
        EXPECT_TRUE(SetFileTime(file, nullptr, &time, &time)) << relative;
        CloseHandle(file);
#else
        const timespec times[2] = {{time_t(seconds), nanoseconds}, {time_t(seconds), nanoseconds}};
        EXPECT_EQ(::utimensat(AT_FDCWD, path(relative).c_str(), times, 0), 0) << relative;
#endif
    }

    std::string folder(const std::string& relative) const {
        makeFolders(relative + "/x");
        return path(relative);
    }

    void remove(const std::string& relative) const {
#ifdef _WIN32
        // As when replacing: a worker reading the file holds it open for a moment.
        bool removed = false;
        for (int attempt = 0; attempt < 2000 && !removed; ++attempt) {
            removed = DeleteFileW(platform::utf8ToWide(path(relative)).c_str()) != 0;
            if (!removed)
                Sleep(1);
        }
        EXPECT_TRUE(removed) << relative;
#else
        EXPECT_EQ(::unlink(path(relative).c_str()), 0) << relative;
#endif
    }

private:
#ifdef _WIN32
    void makeFolders(const std::string& relative) const {
        for (size_t slash = relative.find('/'); slash != std::string::npos;
             slash = relative.find('/', slash + 1))
            CreateDirectoryW(platform::utf8ToWide(path(relative.substr(0, slash))).c_str(), nullptr);
    }
    static void removeTree(const std::string& folder) {
        WIN32_FIND_DATAW entry;
        HANDLE find = FindFirstFileW(platform::utf8ToWide(folder + "\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = platform::wideToUtf8(entry.cFileName);
                if (name == "." || name == "..")
                    continue;
                const std::string full = folder + "\\" + name;
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(full);
                else
                    DeleteFileW(platform::utf8ToWide(full).c_str());
            } while (FindNextFileW(find, &entry));
            FindClose(find);
        }
        RemoveDirectoryW(platform::utf8ToWide(folder).c_str());
    }
#else
    void makeFolders(const std::string& relative) const {
        for (size_t slash = relative.find('/'); slash != std::string::npos;
             slash = relative.find('/', slash + 1))
            ::mkdir(path(relative.substr(0, slash)).c_str(), 0755);
    }
    static int removeEntry(const char* p, const struct stat*, int, struct FTW*) {
        return ::remove(p);
    }
#endif

    std::string root_;
};

} // namespace fxtest
