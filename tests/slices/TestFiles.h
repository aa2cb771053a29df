// File helpers of the slice source tests: test data, the real presets, and throw-away folder trees.
#pragma once

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fxtest {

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
    EXPECT_TRUE(fx::platform::readWholeFile(path, text, size_t(1) << 30)) << path;
    return text;
}

// A folder tree under the system's temporary folder, removed again with everything in it.
class TempTree {
public:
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
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    // Writes the file (making its folders) and gives it the last-write time seconds (Unix time), when not 0.
    // The file is replaced in one step, text and time together, so a worker polling it never sees it half
    // done.
    std::string write(const std::string& relative, const std::string& text, long long seconds = 0) const {
        makeFolders(relative);
        const std::string full = path(relative);
        const std::string partial = full + ".partial~";
        std::FILE* f = std::fopen(partial.c_str(), "wb");
        EXPECT_NE(f, nullptr) << partial;
        if (!f)
            return full;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        if (seconds != 0)
            touch(relative + ".partial~", seconds);
        EXPECT_EQ(::rename(partial.c_str(), full.c_str()), 0) << full;
        return full;
    }

    void touch(const std::string& relative, long long seconds, long nanoseconds = 0) const {
        const timespec times[2] = {{time_t(seconds), nanoseconds}, {time_t(seconds), nanoseconds}};
        EXPECT_EQ(::utimensat(AT_FDCWD, path(relative).c_str(), times, 0), 0) << relative;
    }

    std::string folder(const std::string& relative) const {
        makeFolders(relative + "/x");
        return path(relative);
    }

    void remove(const std::string& relative) const {
        EXPECT_EQ(::unlink(path(relative).c_str()), 0) << relative;
    }

private:
    void makeFolders(const std::string& relative) const {
        for (size_t slash = relative.find('/'); slash != std::string::npos;
             slash = relative.find('/', slash + 1))
            ::mkdir(path(relative.substr(0, slash)).c_str(), 0755);
    }
    static int removeEntry(const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }

    std::string root_;
};

} // namespace fxtest
