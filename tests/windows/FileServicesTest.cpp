// The slice source's file services through the real Win32 calls: UTF-8 paths at the edges, FILETIME stamps,
// whole-file reads, folder listings, the shell's Documents folder, and preset discovery inside it.
#include "platform/Files.h"
#include "slices/PresetDiscovery.h"
#include "slices/SliceLoader.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace platform;

// ---- UTF-8 and UTF-16 ---------------------------------------------------------------------------------

struct TextCase {
    const char* name;
    const char* utf8;
    // A wstring rather than a pointer, because the surrogate pair row is put together at run time:
    // U+1F386 less 0x10000 is 0xF386, which splits into 0xD83C and 0xDF86.
    std::wstring utf16;
};

const TextCase kTexts[] = {
    {"Empty", "", L""},
    {"Ascii", "Resolume Arena", L"Resolume Arena"},
    {"Latin", "B\xC3\xBChne \xC3\xA9t\xC3\xA9", L"B\u00FChne \u00E9t\u00E9"},
    {"Cjk", "\xE8\x88\x9E\xE5\x8F\xB0", L"\u821E\u53F0"},
    {"SurrogatePair", "neon \xF0\x9F\x8E\x86", std::wstring(L"neon ") + wchar_t(0xD83C) + wchar_t(0xDF86)},
    {"Separators", "C:\\Users\\x/y", L"C:\\Users\\x/y"},
};

TEST(Win32Text, ConvertsBothWays) {
    for (const TextCase& row : kTexts) {
        SCOPED_TRACE(row.name);
        // Both directions use the same row, so the two conversions must be exact inverses of each
        // other, and empty text must stay empty.
        EXPECT_EQ(utf8ToWide(row.utf8), row.utf16);
        EXPECT_EQ(wideToUtf8(row.utf16), row.utf8);
    }
}

// ---- paths ----------------------------------------------------------------------------------------------

struct JoinCase {
    const char* name;
    const char* base;
    const char* leaf;
    const char* joined;
};

// A separator is added only when the base is not empty and ends in neither kind of slash. The leaf
// is taken as it is, so a leaf that starts with a backslash gives a doubled one.
const JoinCase kJoins[] = {
    {"EmptyBase", "", "AdvancedOutput.xml", "AdvancedOutput.xml"},
    {"Backslash", "C:\\Users\\vj\\Documents", "Resolume Arena", "C:\\Users\\vj\\Documents\\Resolume Arena"},
    {"EndsInBackslash", "C:\\", "Presets", "C:\\Presets"},
    {"EndsInSlash", "C:/show/", "a.xml", "C:/show/a.xml"},
    {"NameNotInspected", "D:\\x", "\\y", "D:\\x\\\\y"},
};

TEST(Win32Paths, JoinUsesBackslash) {
    for (const JoinCase& row : kJoins) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(joinPath(row.base, row.leaf), row.joined);
    }
}

// ---- files in a scratch folder ---------------------------------------------------------------------------

void removeTree(const std::string& folder) {
    // Works depth first, because RemoveDirectoryW removes only an empty folder. Failures are
    // ignored, so a folder that does not exist is passed over; the fixtures rely on this when they
    // clear leftovers before creating their folders.
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(utf8ToWide(joinPath(folder, "*")).c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            // Without this check the walk would enter the same folder again through "." and climb
            // into its parent through "..".
            if (name == L"." || name == L"..")
                continue;
            const std::string path = joinPath(folder, wideToUtf8(name));
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(path);
            else
                DeleteFileW(utf8ToWide(path).c_str());
        } while (FindNextFileW(find, &entry));
        // The search handle has to be closed before the folder is removed, since an open one keeps
        // the folder in use.
        FindClose(find);
    }
    RemoveDirectoryW(utf8ToWide(folder).c_str());
}

// The wide open call takes the converted path, which a plain fopen would read in the process's
// code page. Binary mode keeps line feeds unchanged. A failed ASSERT leaves only this function;
// the caller goes on.
void writeFile(const std::string& path, const std::string& bytes) {
    FILE* file = _wfopen(utf8ToWide(path).c_str(), L"wb");
    ASSERT_NE(file, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// Sets the last-write time to an exact FILETIME value.
void setStamp(const std::string& path, uint64_t stamp) {
    // FILE_WRITE_ATTRIBUTES is all the access SetFileTime needs, and OPEN_EXISTING makes a wrong
    // path fail instead of creating a file.
    HANDLE file = CreateFileW(utf8ToWide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    // A FILETIME holds its value in two 32-bit halves, low first: 0x01D0000000000001 splits into
    // 0x00000001 and 0x01D00000.
    FILETIME time{DWORD(stamp & 0xFFFFFFFFu), DWORD(stamp >> 32)};
    // The null arguments leave the creation and last-access times as they are.
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
}

// A fresh folder under the temporary folder, with a non-ASCII name so that every call must convert.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1];
        // Returns the length without the terminator, or 0 on failure, so exactly n characters are
        // taken below.
        const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
        ASSERT_GT(n, 0u);
        // The process id keeps test programs that run at the same time out of each other's folder.
        root = joinPath(wideToUtf8(std::wstring(temp, n)),
                        "glowbound-\xC3\xA9t\xC3\xA9-" + std::to_string(GetCurrentProcessId()));
        // Clears what an aborted run with the same process id may have left; CreateDirectoryW
        // fails on a folder that exists.
        removeTree(root);
        ASSERT_TRUE(CreateDirectoryW(utf8ToWide(root).c_str(), nullptr)) << root;
    }
    void TearDown() override { removeTree(root); }

    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string path = joinPath(root, name);
        writeFile(path, bytes);
        return path;
    }

    std::string folder(const std::string& name) const {
        const std::string path = joinPath(root, name);
        EXPECT_TRUE(CreateDirectoryW(utf8ToWide(path).c_str(), nullptr)) << path;
        return path;
    }

    // UTF-8 path without a trailing separator, set by SetUp.
    std::string root;
};

TEST_F(ScratchFolder, StampIsTheLastWriteFiletime) {
    const std::string path = write("B\xC3\xBChne.xml", "<x/>");
    const uint64_t stamps[] = {
        132000000000000000ull, // 2019
        0x01D0000000000001ull, // both halves of the FILETIME matter
    };
    for (uint64_t stamp : stamps) {
        SCOPED_TRACE(stamp);
        setStamp(path, stamp);
        EXPECT_EQ(fileStamp(path), int64_t(stamp));
    }
    // 0 is the answer for a path that does not exist, so callers can tell "missing" from a real
    // time.
    EXPECT_EQ(fileStamp(joinPath(root, "missing.xml")), 0);
    EXPECT_NE(fileStamp(root), 0) << "a folder exists too";
}

TEST_F(ScratchFolder, ReadWholeFileHonoursTheCap) {
    // 131089 bytes: more than two blocks of 64 KiB and not a multiple of one.
    std::string big(65536 * 2 + 17, '\0');
    // 31 is odd, so each run of 256 indices yields all 256 byte values once.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 + 7); // every byte value, NULs included: the read is binary
    const std::string path = write("\xE8\x88\x9E\xE5\x8F\xB0.xml", big);

    struct CapCase {
        const char* name;
        size_t cap;
        bool ok;
    };
    // The cap is inclusive: 131089 lets the file through, 131088 refuses it. A refused file yields
    // no partial content.
    const CapCase caps[] = {
        {"Roomy", big.size() * 2, true},
        {"Exact", big.size(), true},
        {"OneShort", big.size() - 1, false},
        {"FirstBlockTooBig", 100, false},
    };
    for (const CapCase& row : caps) {
        SCOPED_TRACE(row.name);
        // Starts non-empty, so a failed read passes only if it clears the string.
        std::string out = "stale";
        EXPECT_EQ(readWholeFile(path, out, row.cap), row.ok);
        if (row.ok)
            EXPECT_EQ(out, big);
        else
            EXPECT_TRUE(out.empty());
    }
    std::string out = "stale";
    EXPECT_FALSE(readWholeFile(joinPath(root, "missing.xml"), out, 1000));
    EXPECT_TRUE(out.empty());
    // An empty file is a success even with a cap of 0, unlike the missing file above.
    EXPECT_TRUE(readWholeFile(write("empty.xml", ""), out, 0));
}

TEST_F(ScratchFolder, ListingTakesPlainFilesByExtension) {
    write("a.xml", "1");
    write("B.XML", "2");
    write("\xC3\xA9t\xC3\xA9.Xml", "3");
    write("notes.txt", "4");
    write("xml", "5"); // shorter than nothing but the extension itself
    // Its name matches the extension, but a folder must not appear in any listing, not even the
    // unfiltered one.
    folder("folder.xml");

    // std::string compares bytes as unsigned values, so "B" (0x42) comes before "a" (0x61) and the
    // name starting with 0xC3 comes last. The expected lists below use that order.
    auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    struct ListCase {
        const char* name;
        const char* extension;
        std::vector<std::string> expected; // sorted: the file system decides the order
    };
    const ListCase cases[] = {
        {"XmlAnyCase", ".xml", {"B.XML", "a.xml", "\xC3\xA9t\xC3\xA9.Xml"}},
        {"UpperCaseExtension", ".XML", {"B.XML", "a.xml", "\xC3\xA9t\xC3\xA9.Xml"}},
        {"EveryFile", "", {"B.XML", "a.xml", "notes.txt", "xml", "\xC3\xA9t\xC3\xA9.Xml"}},
        {"NoMatch", ".json", {}},
    };
    for (const ListCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sorted(listFiles(root, row.extension)), row.expected);
    }
    // A missing folder gives an empty list, the same answer as a folder without matches.
    EXPECT_TRUE(listFiles(joinPath(root, "missing"), "").empty());
    EXPECT_TRUE(listFiles(root + "\\", ".txt").size() == 1) << "a folder given with its separator";
}

TEST_F(ScratchFolder, ListingStopsAtItsLimit) {
    // Five files more than the limit, so the listing has to cut off at exactly kMaxListedFiles
    // rather than return them all or give up.
    for (size_t i = 0; i < kMaxListedFiles + 5; ++i) {
        const std::wstring path = utf8ToWide(joinPath(root, "p" + std::to_string(i) + ".xml"));
        // CREATE_NEW fails on an existing name, so every pass is sure to add one more file to the
        // folder.
        HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    EXPECT_EQ(listFiles(root, ".xml").size(), kMaxListedFiles);
}

// ---- the shell's Documents folder ----------------------------------------------------------------------

std::string shellDocuments() {
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path)) && path)
        result = wideToUtf8(path);
    // The caller must free the buffer whether the call succeeded or not; a null pointer is
    // accepted.
    CoTaskMemFree(path);
    return result;
}

TEST(Win32Documents, IsTheShellsKnownFolder) {
    const std::string expected = shellDocuments();
    ASSERT_FALSE(expected.empty()) << "the shell knows no Documents folder here";
    EXPECT_EQ(documentsFolder(), expected);
    // Both routes must agree with the shell's own answer, even though this one is also given an
    // environment variable and a subfolder.
    EXPECT_EQ(knownFolderPath(KnownFolder::Documents, "USERPROFILE", "Documents"), expected)
        << "the variable is only the fallback";
}

// Discovery in the real Documents folder. It writes there, so it runs only where that folder belongs to a
// throw-away Wine prefix (the test runner says so).
class DocumentsDiscovery : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp here, before anything is deleted or created, and the test body
        // does not run.
        if (!std::getenv("GLOWBOUND_PRIVATE_DOCUMENTS"))
            GTEST_SKIP() << "writes into the user's Documents folder: runs only in the build's Wine prefix";
        documents = documentsFolder();
        ASSERT_FALSE(documents.empty());
        host = joinPath(documents, "Resolume Arena");
        // Deletes the whole folder with everything in it, so that each test starts with only the
        // files it puts there.
        removeTree(host);
        // CreateDirectoryW makes one level at a time, so parents come before children; the empty
        // part creates the host folder itself.
        for (const char* part : {"", "\\Preferences", "\\Presets", "\\Presets\\Advanced Output"})
            ASSERT_TRUE(CreateDirectoryW(utf8ToWide(host + part).c_str(), nullptr)) << host + part;
        presets = joinPath(joinPath(host, "Presets"), "Advanced Output");
        prefs = joinPath(joinPath(host, "Preferences"), "AdvancedOutput.xml");
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when host is still empty. Joining "" and "*"
        // gives just "*", so removeTree would then delete the contents of the current folder.
        if (!host.empty())
            removeTree(host);
    }
    // The stamp is set last, because writing the file updates its last-write time.
    static void put(const std::string& path, const std::string& bytes, uint64_t stamp) {
        writeFile(path, bytes);
        setStamp(path, stamp);
    }

    std::string documents, host, presets, prefs;
};

// FILETIME counts in steps of 100 ns, so a difference of 1 is the smallest that two stamps can
// have.
constexpr uint64_t kOld = 132000000000000000ull;
constexpr uint64_t kNew = kOld + 10000000ull; // one second later

TEST_F(DocumentsDiscovery, FollowsThePreferencesToItsPreset) {
    put(prefs, "<ScreenSetup presetFile=\"B\xC3\xBChne A\"></ScreenSetup>", kNew);
    put(joinPath(presets, "B\xC3\xBChne A.xml"), "<ScreenSetup></ScreenSetup>", kOld);
    // The newest file of the three, by one step over the preferences. It would win if age decided,
    // so the test shows that a named preset takes precedence.
    put(joinPath(presets, "later.xml"), "<ScreenSetup></ScreenSetup>", kNew + 1);
    fx::DiscoveryCache cache;
    const fx::PresetChoice choice = fx::choosePresetFile("", cache);
    EXPECT_EQ(choice.path, joinPath(presets, "B\xC3\xBChne A.xml")) << "the named preset and nothing else";
    EXPECT_EQ(choice.stamp, int64_t(kOld));
    EXPECT_EQ(cache.prefsPath, prefs);
}

// These preferences hold screens of their own and name no preset, so the newest file wins: first
// NEWER.XML at kNew against kOld, then the preferences at kNew + 1.
TEST_F(DocumentsDiscovery, NewerPresetOutranksPreferencesWithScreens) {
    put(prefs, "<ScreenSetup><screens><Screen/></screens></ScreenSetup>", kOld);
    put(joinPath(presets, "older.xml"), "<ScreenSetup></ScreenSetup>", kOld - 1);
    put(joinPath(presets, "NEWER.XML"), "<ScreenSetup></ScreenSetup>", kNew);
    fx::DiscoveryCache cache;
    fx::PresetChoice choice = fx::choosePresetFile("", cache);
    EXPECT_EQ(choice.path, joinPath(presets, "NEWER.XML"));
    EXPECT_EQ(choice.stamp, int64_t(kNew));

    setStamp(prefs, kNew + 1); // the preferences saved again afterwards
    // Uses the same cache as the first call, so a changed stamp alone must be enough to change the
    // choice.
    choice = fx::choosePresetFile("", cache);
    EXPECT_EQ(choice.path, prefs);
    EXPECT_EQ(choice.stamp, int64_t(kNew + 1));
}

// The loader worker of the process, finding the host's files through the shell.
TEST_F(DocumentsDiscovery, ProcessLoaderPublishesWhatDocumentsHolds) {
    put(prefs,
        "<XmlState><ScreenSetup><screens><Screen><layers><Slice><Params><Param name=\"Name\" "
        "value=\"B\xC3\xBChne\"/>"
        "</Params><InputRect><v x=\"0\" y=\"0\"/><v x=\"10\" y=\"0\"/><v x=\"10\" y=\"10\"/><v x=\"0\" "
        "y=\"10\"/>"
        "</InputRect></Slice></layers></Screen></screens></ScreenSetup></XmlState>",
        kOld);
    // This loader is shared by the whole process, so the worker started here has to be stopped
    // before the test ends.
    fx::SliceLoader& loader = fx::SliceLoader::instance();
    loader.startWorker();
    // Waits for a set that has slices, not just any set, for at most ten seconds. EXPECT rather
    // than ASSERT, so a timeout still reaches stopWorker.
    EXPECT_TRUE(loader.waitForSet([](const fx::SliceSet& set) { return !set.slices.empty(); },
                                  std::chrono::seconds(10)));
    const fx::SliceSetHandle set = loader.currentSet();
    loader.stopWorker();
    // Comes after stopWorker, because a failed ASSERT returns at once. It also guards the access
    // to the first slice below.
    ASSERT_EQ(set->slices.size(), 1u);
    EXPECT_EQ(set->slices[0].name, "B\xC3\xBChne");
    EXPECT_EQ(set->sourcePath, prefs);
}

} // namespace
