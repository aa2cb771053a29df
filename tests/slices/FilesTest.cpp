// The file services under the slice source: path joins, change stamps, capped reads, listings, Documents.
#include "platform/Files.h"
#include "platform/FileNames.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

using namespace platform;
using fxtest::TempTree;

struct JoinCase {
    const char* base;
    const char* name;
    const char* joined;
};

#ifndef _WIN32
// Windows joins with a backslash and finds Documents through the shell: tests/windows covers both there.
TEST(Files, JoinPath) {
    const JoinCase cases[] = {
        {"", "name", "name"}, {"a", "b", "a/b"},
        {"a/", "b", "a/b"},   {"C:\\Users\\x\\", "Documents", "C:\\Users\\x\\Documents"},
        {"a", "", "a/"},      {"a", "/b", "a//b"}, // the name is never inspected
    };
    for (const JoinCase& c : cases)
        EXPECT_EQ(joinPath(c.base, c.name), c.joined) << "\"" << c.base << "\" + \"" << c.name << "\"";
}
#endif

TEST(Files, StampIsTheLastWriteTimeAsFiletime) {
    TempTree tree;
    tree.write("f.xml", "x");
    tree.touch("f.xml", 1700000000, 123456789);
    // 100-ns units since 1601: the Unix epoch lies 11644473600 s after it; sub-100-ns digits are cut.
    EXPECT_EQ(fileStamp(tree.path("f.xml")), (1700000000LL + 11644473600LL) * 10000000LL + 1234567);
    tree.touch("f.xml", 0);
    EXPECT_EQ(fileStamp(tree.path("f.xml")), 11644473600LL * 10000000LL)
        << "1970 is no reason for a zero stamp";
    EXPECT_EQ(fileStamp(tree.path("missing.xml")), 0);
    EXPECT_EQ(fileStamp(""), 0);
    EXPECT_NE(fileStamp(tree.root()), 0) << "folders exist too";
}

TEST(Files, ReadWholeFileHonoursTheCap) {
    TempTree tree;
    const std::string big(65536 * 2 + 10, 'z');
    const std::string path = tree.write("big.xml", big);
    std::string out = "stale";
    struct Row {
        size_t cap;
        bool ok;
    };
    for (const Row row : {Row{big.size(), true}, Row{big.size() + 1, true}, Row{big.size() - 1, false},
                          Row{65536, false}, Row{0, false}}) {
        out = "stale";
        EXPECT_EQ(readWholeFile(path, out, row.cap), row.ok) << "cap " << row.cap;
        EXPECT_EQ(out.size(), row.ok ? big.size() : 0u) << "cap " << row.cap;
    }
    EXPECT_TRUE(readWholeFile(tree.write("empty.xml", ""), out, 0));
    EXPECT_TRUE(out.empty());
    out = "stale";
    EXPECT_FALSE(readWholeFile(tree.path("missing.xml"), out, 100));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(readWholeFile(tree.root(), out, 100)) << "a folder is no file";
}

#ifndef _WIN32
// A file that opens but fails to read is a failed read, not a short file.
TEST(Files, ReadErrorIsAFailure) {
    const char* unreadable = "/proc/self/mem"; // opens, but reading at offset 0 fails
    if (fileStamp(unreadable) == 0)
        GTEST_SKIP() << unreadable << " is absent";
    std::string out = "stale";
    EXPECT_FALSE(readWholeFile(unreadable, out, 1 << 20));
    EXPECT_TRUE(out.empty());
}
#endif

TEST(Files, ListFilesByExtension) {
    TempTree tree;
    tree.write("d/a.xml", "x");
    tree.write("d/B.XML", "x");
    tree.write("d/c.Xml", "x");
    tree.write("d/notes.txt", "x");
    tree.write("d/xml", "x");
    tree.write("d/dir.xml/inner.xml", "x");
    const auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(listFiles(tree.path("d"), ".xml")),
              (std::vector<std::string>{"B.XML", "a.xml", "c.Xml"}));
    EXPECT_EQ(sorted(listFiles(tree.path("d"), ".XML")),
              (std::vector<std::string>{"B.XML", "a.xml", "c.Xml"}));
    EXPECT_EQ(sorted(listFiles(tree.path("d"), "")),
              (std::vector<std::string>{"B.XML", "a.xml", "c.Xml", "notes.txt", "xml"}));
    EXPECT_TRUE(listFiles(tree.path("missing"), ".xml").empty());
}

TEST(Files, WindowsDevicePathsAreKnownByTheirSpelling) {
    struct Case {
        const char* path;
        bool device;
    };
    const Case cases[] = {
        {"\\\\.\\pipe\\show", true},
        {"//./pipe/show", true},
        {"\\\\.\\COM3", true},
        {"\\\\.\\C:\\show.xml", true}, // the device namespace as a whole
        {"\\\\?\\GLOBALROOT\\Device\\NamedPipe\\show", true},
        {"\\\\?\\pipe\\show", true},
        {"\\\\?\\C:\\Shows\\show.xml", false},
        {"\\\\?\\UNC\\server\\share\\show.xml", false},
        {"\\\\?\\UNC\\server\\pipe\\show", true},
        {"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-000000000000}\\show.xml", false},
        {"\\\\server\\share\\show.xml", false},
        {"\\\\server\\PIPE\\show", true},
        {"\\\\server\\IPC$\\show", true},
        {"NUL", true},
        {"con", true},
        {"C:\\Shows\\nul.xml", true},
        {"C:\\Shows\\AUX .xml", true},
        {"C:NUL", true},
        {"D:/Shows/com7.txt", true},
        {"lpt0", true},
        {"CONOUT$", true},
        {"C:\\Shows\\com10.xml", false},
        {"C:\\Shows\\console.xml", false},
        {"C:\\NUL\\show.xml", false}, // only the last part counts
        {"C:\\Shows\\show.xml", false},
        {"show.xml", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesWindowsDevice(c.path), c.device) << c.path;
}

#ifndef _WIN32
constexpr std::chrono::seconds kReadBound{5}; // never reached when things work

// Entries that a typed path or a presets folder can hold besides plain files, made in a tree, with what was
// written into the pipe and the terminal still waiting there unread.
class NonPlainEntries {
public:
    static constexpr int kWaiting = 32; // bytes written into the pipe and the terminal

    explicit NonPlainEntries(const TempTree& tree) {
        // A named pipe with a writer (the test itself) that never closes: a read of it would never end.
        const std::string pipe = tree.path("pipe.xml");
        if (::mkfifo(pipe.c_str(), 0600) == 0)
            pipeFd_ = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
        if (pipeFd_ >= 0 && ::write(pipeFd_, kPreset, kWaiting) == kWaiting)
            names_.push_back("pipe.xml");
        if (::symlink(pipe.c_str(), tree.path("to-pipe.xml").c_str()) == 0)
            names_.push_back("to-pipe.xml");
        // A terminal: reading it waits for a line typed there.
        masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (masterFd_ >= 0 && ::grantpt(masterFd_) == 0 && ::unlockpt(masterFd_) == 0) {
            terminal_ = ::ptsname(masterFd_);
            if (::symlink(terminal_.c_str(), tree.path("terminal.xml").c_str()) == 0 &&
                ::write(masterFd_, kPreset, kWaiting - 1) == kWaiting - 1 && ::write(masterFd_, "\n", 1) == 1)
                names_.push_back("terminal.xml");
        }
        // A socket, a folder and a character device.
        socketFd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socket = tree.path("socket.xml");
        if (socketFd_ >= 0 && socket.size() < sizeof(address.sun_path)) {
            socket.copy(address.sun_path, socket.size());
            if (::bind(socketFd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
                names_.push_back("socket.xml");
        }
        tree.folder("folder.xml");
        names_.push_back("folder.xml");
        if (::symlink("/dev/null", tree.path("null.xml").c_str()) == 0)
            names_.push_back("null.xml");
    }
    ~NonPlainEntries() { release(); }

    // Closes every end the test holds, which lets a read stuck on one of them return.
    void release() {
        for (int* fd : {&pipeFd_, &masterFd_, &socketFd_}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    const std::vector<std::string>& names() const { return names_; }
    bool has(const std::string& name) const {
        return std::find(names_.begin(), names_.end(), name) != names_.end();
    }

    int waitingInPipe() const { return waiting(pipeFd_); }
    int waitingInTerminal() const {
        const int slave = ::open(terminal_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        const int n = waiting(slave);
        if (slave >= 0)
            ::close(slave);
        return n;
    }

private:
    static constexpr const char* kPreset = "<ScreenSetup><screens/></ScreenSetup>";
    // A terminal takes a written line in a moment later: wait (within the bound) until something is there.
    static int waiting(int fd) {
        pollfd p{fd, POLLIN, 0};
        int n = -1;
        return fd >= 0 && ::poll(&p, 1, 5000) >= 0 && ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
    }

    std::vector<std::string> names_;
    std::string terminal_;
    int pipeFd_ = -1;
    int masterFd_ = -1;
    int socketFd_ = -1;
};

TEST(Files, OnlyPlainFilesAreEverRead) {
    TempTree tree;
    NonPlainEntries entries(tree);
    for (const std::string& name : entries.names()) {
        SCOPED_TRACE(name);
        const std::string path = tree.path(name);
        const FileStatus status = fileStatus(path);
        EXPECT_EQ(status.kind, FileKind::Other);
        EXPECT_NE(status.stamp, 0) << "it exists all the same";
        EXPECT_EQ(fileStamp(path), status.stamp);
        // On a thread of its own, so a read that hangs fails the test rather than holding it.
        std::promise<bool> read;
        std::future<bool> result = read.get_future();
        std::thread reader([&] {
            std::string out = "stale";
            const bool ok = readWholeFile(path, out, 1 << 20);
            read.set_value(ok || !out.empty());
        });
        if (result.wait_for(kReadBound) != std::future_status::ready) {
            ADD_FAILURE() << "the read hangs";
            entries.release();
        } else {
            EXPECT_FALSE(result.get()) << "nothing comes back";
        }
        reader.join();
    }
    for (const char* always : {"pipe.xml", "to-pipe.xml", "socket.xml", "folder.xml", "null.xml"})
        EXPECT_TRUE(entries.has(always)) << always << " could not be made";
    EXPECT_EQ(entries.waitingInPipe(), NonPlainEntries::kWaiting) << "nothing was taken from the pipe";
    if (entries.has("terminal.xml")) {
        EXPECT_EQ(entries.waitingInTerminal(), NonPlainEntries::kWaiting) << "nor from the terminal";
    }

    const std::string plain = tree.write("plain.xml", "x");
    ASSERT_EQ(::symlink(plain.c_str(), tree.path("to-plain.xml").c_str()), 0);
    for (const char* name : {"plain.xml", "to-plain.xml"})
        EXPECT_EQ(fileStatus(tree.path(name)).kind, FileKind::Plain) << name;
    EXPECT_EQ(fileStatus(tree.path("missing.xml")).kind, FileKind::Missing);
    EXPECT_EQ(fileStatus(tree.path("missing.xml")).stamp, 0);
    std::vector<std::string> listed = listFiles(tree.root(), ".xml");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"plain.xml", "to-plain.xml"}))
        << "a listing takes plain files alone";
}

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        hadOld_ = old != nullptr;
        old_ = old ? old : "";
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (hadOld_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    bool hadOld_;
    std::string old_;
};

struct DocumentsCase {
    const char* name;
    const char* home;
    const char* userProfile;
    const char* documents;
};

TEST(Files, DocumentsFolderFromHomeThenUserProfile) {
    const DocumentsCase cases[] = {
        {"HomeFirst", "/home/vj", "/profile", "/home/vj/Documents"},
        {"HomeWithSlash", "/home/vj/", nullptr, "/home/vj/Documents"},
        {"UserProfileFallback", nullptr, "/profile", "/profile/Documents"},
        {"EmptyHomeFallsBack", "", "C:\\Users\\vj", "C:\\Users\\vj/Documents"},
        {"Neither", nullptr, nullptr, ""},
        {"EmptyUserProfile", nullptr, "", ""},
    };
    for (const DocumentsCase& c : cases) {
        ScopedEnv home("HOME", c.home);
        ScopedEnv profile("USERPROFILE", c.userProfile);
        EXPECT_EQ(documentsFolder(), c.documents) << c.name;
    }
    ScopedEnv home("HOME", nullptr);
    ScopedEnv profile("USERPROFILE", "/p");
    EXPECT_EQ(knownFolderPath(KnownFolder::Documents, "USERPROFILE", nullptr), "/p") << "no sub-folder given";
}
#endif

} // namespace
