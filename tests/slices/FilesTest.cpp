// The file services under the slice source: path joins, change stamps, capped reads, listings, Documents.
#include "platform/Files.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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

#ifndef _WIN32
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
