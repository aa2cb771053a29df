// Preset discovery over throw-away Documents trees with explicit file times.
#include "slices/PresetDiscovery.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using fx::choosePresetFile;
using fx::DiscoveryCache;
using fxtest::TempTree;
using platform::fileStamp;

// Both constants are relative to the Documents folder. The Arena path with the capital
// "Preferences" is the one the table expects to win over the lower-case folder and over Avenue,
// even when those files are newer.
const std::string kArenaPrefs = "Resolume Arena/Preferences/AdvancedOutput.xml";
// Ends in a slash so that a file name can be appended directly, as in kPresets + "A.xml".
const std::string kPresets = "Resolume Arena/Presets/Advanced Output/";

// File bodies as the host writes them.
std::string prefsNaming(const std::string& preset) {
    // The body has no screens element, so discovery has to follow the presetFile name to find
    // slices. The name goes in unescaped, so a quote, ampersand or angle bracket in it would break
    // the XML.
    return "<ScreenSetup name=\"ScreenSetup\" presetFile=\"" + preset +
           "\">\n  <versionInfo name=\"Resolume Arena\" majorVersion=\"7\"/>\n</ScreenSetup>\n";
}
// A body that holds slices itself: one screen with a single three-point slice. Preferences written
// this way are a choice in their own right, and the presetFile name, when given, is expected to be
// ignored.
std::string withScreens(const std::string& presetFile = "") {
    return "<XmlState><ScreenSetup presetFile=\"" + presetFile +
           "\"><screens><Screen><layers><Slice><InputRect><v x=\"0\" y=\"0\"/><v x=\"9\" y=\"0\"/>"
           "<v x=\"9\" y=\"9\"/></InputRect></Slice></layers></Screen></screens></ScreenSetup></XmlState>";
}
const std::string kGarbage = "this is not an Advanced Output file at all";
// The text of a tree entry that is made a named pipe instead of a file (POSIX only).
const std::string kNamedPipe = "<named pipe>";

// One entry for build(), which tells three kinds apart: the kNamedPipe text makes a pipe, a path
// ending in "/" makes a folder, and the rest become plain files. The seconds value is not used for
// a pipe, which keeps the time of its creation.
struct TreeFile {
    std::string path; // relative to the Documents folder; a trailing "/" makes a folder
    std::string text;
    long long seconds; // last-write time
};

// One row of the table: the tree to build, the path typed by the user and the file that must come
// out. The name also becomes part of the test name, so it has to be unique and made of letters,
// digits or underscores.
struct DiscoveryCase {
    const char* name;
    std::vector<TreeFile> files;
    std::string requested; // relative to the tree root when not empty; "/abs" kept as it is
    std::string expected;  // relative to the Documents folder; empty = nothing chosen
};

// Rows are built at run time because their paths are joined from the constants above. Times are
// offsets from one base, so t + 3 against t + 1 reads directly as "newer by two seconds".
std::vector<DiscoveryCase> discoveryCases() {
    // A fixed moment in the past, which keeps the rows independent of the clock and leaves
    // anything created during the run newer than the files stamped around it.
    const long long t = 1700000000;
    std::vector<DiscoveryCase> cases = {
        {"NothingAnywhere", {{kPresets + "Show.xml", withScreens(), t}}, "", ""},
        {"TypedPathWinsOverEverything",
         {{kArenaPrefs, withScreens(), t},
          {kPresets + "Newer.xml", withScreens(), t + 9},
          {"Elsewhere/my.xml", "x", t}},
         "Elsewhere/my.xml",
         "Elsewhere/my.xml"},
        {"TypedPathMissingIsStillTheChoice",
         {{kArenaPrefs, withScreens(), t}},
         "Elsewhere/none.xml",
         "Elsewhere/none.xml"},
        {"ArenaBeatsANewerAvenue",
         {{kArenaPrefs, withScreens(), t},
          {"Resolume Avenue/Preferences/AdvancedOutput.xml", withScreens(), t + 100}},
         "",
         kArenaPrefs},
        {"Arena7WhenArenaHasNone",
         {{"Resolume Arena 7/Preferences/AdvancedOutput.xml", withScreens(), t},
          {"Resolume Avenue/Preferences/AdvancedOutput.xml", withScreens(), t}},
         "",
         "Resolume Arena 7/Preferences/AdvancedOutput.xml"},
        {"AvenueLast",
         {{"Resolume Avenue/Preferences/AdvancedOutput.xml", withScreens(), t}},
         "",
         "Resolume Avenue/Preferences/AdvancedOutput.xml"},
        {"LowerCasePreferencesFolder",
         {{"Resolume Arena/preferences/AdvancedOutput.xml", withScreens(), t}},
         "",
         "Resolume Arena/preferences/AdvancedOutput.xml"},
        {"CapitalPreferencesFolderFirst",
         {{"Resolume Arena/preferences/AdvancedOutput.xml", withScreens(), t + 5},
          {kArenaPrefs, withScreens(), t}},
         "",
         kArenaPrefs},
        {"NamedPresetAndNothingElse",
         {{kArenaPrefs, prefsNaming("2 Faces"), t},
          {kPresets + "2 Faces.xml", withScreens(), t - 50},
          {kPresets + "Newest.xml", withScreens(), t + 50}},
         "",
         kPresets + "2 Faces.xml"},
        {"NamedPresetEndingInXmlGetsASecondExtension",
         {{kArenaPrefs, prefsNaming("Show.xml"), t}, {kPresets + "Show.xml", withScreens(), t - 50}},
         "",
         kArenaPrefs},
        {"NamedPresetMissingFallsBackToNewest",
         {{kArenaPrefs, prefsNaming("211024-all"), t}, {kPresets + "Other.xml", withScreens(), t + 1}},
         "",
         kPresets + "Other.xml"},
        {"NameWithSlashIgnored",
         {{kArenaPrefs, prefsNaming("sub/Show"), t}, {kPresets + "sub/Show.xml", withScreens(), t - 1}},
         "",
         kArenaPrefs},
        {"NameWithBackslashIgnored",
         {{kArenaPrefs, prefsNaming("..\\Show"), t}, {kPresets + "..\\Show.xml", withScreens(), t - 1}},
         "",
         kArenaPrefs},
        {"NameWithColonIgnored",
         {{kArenaPrefs, prefsNaming("C:Show"), t}, {kPresets + "C:Show.xml", withScreens(), t - 1}},
         "",
         kArenaPrefs},
        {"PreferencesWithScreensIgnoreTheirPresetName",
         {{kArenaPrefs, withScreens("Named"), t}, {kPresets + "Named.xml", withScreens(), t - 1}},
         "",
         kArenaPrefs},
        {"NewerPresetBeatsPreferencesWithScreens",
         {{kArenaPrefs, withScreens(), t},
          {kPresets + "A.xml", withScreens(), t + 1},
          {kPresets + "B.xml", withScreens(), t + 3},
          {kPresets + "C.xml", withScreens(), t + 2}},
         "",
         kPresets + "B.xml"},
        {"EqualStampKeepsThePreferences",
         {{kArenaPrefs, withScreens(), t}, {kPresets + "Same.xml", withScreens(), t}},
         "",
         kArenaPrefs},
        {"CapitalExtensionCounts",
         {{kArenaPrefs, withScreens(), t}, {kPresets + "LOUD.XML", withScreens(), t + 1}},
         "",
         kPresets + "LOUD.XML"},
        {"FolderNamedXmlDoesNot",
         {{kArenaPrefs, withScreens(), t},
          {kPresets + "Folder.xml/inner.txt", "x", t},
          {kPresets + "Folder.xml/", "", t + 9}},
         "",
         kArenaPrefs},
        {"OtherExtensionsDoNot",
         {{kArenaPrefs, withScreens(), t},
          {kPresets + "notes.txt", "x", t + 9},
          {kPresets + "backup.xml.bak", "x", t + 9}},
         "",
         kArenaPrefs},
        {"UnparseablePreferencesAreTheChoice",
         {{kArenaPrefs, kGarbage, t}, {kPresets + "Old.xml", withScreens(), t - 1}},
         "",
         kArenaPrefs},
        {"UnparseablePreferencesLoseToANewerPreset",
         {{kArenaPrefs, kGarbage, t}, {kPresets + "New.xml", withScreens(), t + 1}},
         "",
         kPresets + "New.xml"},
    };
#ifndef _WIN32
    // Named pipes (made now, so newer than every file here) are passed over as if missing, and never opened:
    // an open or a read of one would wait for a writer.
    const std::vector<DiscoveryCase> pipes = {
        {"PipeForPreferencesIsPassedOver",
         {{kArenaPrefs, kNamedPipe, 0}, {"Resolume Arena/preferences/AdvancedOutput.xml", withScreens(), t}},
         "",
         "Resolume Arena/preferences/AdvancedOutput.xml"},
        {"PipeForTheNamedPresetIsMissing",
         {{kArenaPrefs, prefsNaming("Show"), t},
          {kPresets + "Show.xml", kNamedPipe, 0},
          {kPresets + "Other.xml", withScreens(), t + 1}},
         "",
         kPresets + "Other.xml"},
        {"PipeAmongThePresetsIsPassedOver",
         {{kArenaPrefs, withScreens(), t}, {kPresets + "Newest.xml", kNamedPipe, 0}},
         "",
         kArenaPrefs},
        {"TypedPipeIsStillTheChoice",
         {{kArenaPrefs, withScreens(), t}, {"Elsewhere/pipe.xml", kNamedPipe, 0}},
         "Elsewhere/pipe.xml",
         "Elsewhere/pipe.xml"},
    };
    // Appended rather than written in the main table, since these rows need mkfifo, which the
    // Windows build does not use.
    cases.insert(cases.end(), pipes.begin(), pipes.end());
#endif
    // The order of the rows carries no meaning: the parameterized test builds a new tree and a new
    // cache for each one.
    return cases;
}

// Makes the entries in the order given, and that order matters for folders. Creating a file inside
// a folder updates the folder's own time, so "Folder.xml/inner.txt" has to come before the
// "Folder.xml/" entry that stamps it. Returns void because the fatal assertion inside requires it.
void build(const TempTree& tree, const std::vector<TreeFile>& files) {
    for (const TreeFile& f : files) {
#ifndef _WIN32
        // The pipe check comes first and goes by the text, not the path, so a pipe can stand in
        // for a preset or a preferences file at its usual place.
        if (f.text == kNamedPipe) {
            // mkfifo does not create parent folders, so the part before the last slash is made
            // first. A path such as "typed-pipe.xml" has no slash and lands directly in the tree
            // root.
            const size_t slash = f.path.rfind('/');
            if (slash != std::string::npos)
                tree.folder(f.path.substr(0, slash));
            ASSERT_EQ(::mkfifo(tree.path(f.path).c_str(), 0600), 0) << f.path;
            // A pipe must not go on to the write below: opening one for writing would wait for a
            // reader that never comes.
            continue;
        }
#endif
        if (!f.path.empty() && f.path.back() == '/') {
            // The marker slash is dropped, so "Folder.xml/" creates and stamps "Folder.xml".
            const std::string folder = f.path.substr(0, f.path.size() - 1);
            tree.folder(folder);
            // Stamped after creation, so a folder can be made newer than the files beside it. The
            // row with a folder at t + 9 depends on this: if folders counted as presets, that one
            // would win.
            tree.touch(folder, f.seconds);
        } else {
            tree.write(f.path, f.text, f.seconds);
        }
    }
}

// Test names carry the row name, not a dump of the row.
void PrintTo(const DiscoveryCase& c, std::ostream* os) {
    *os << c.name;
}

// Windows file systems ignore letter case, so there both spellings of a folder name one folder.
std::string comparable(std::string path) {
#ifdef _WIN32
    // Folds ASCII letters only and without the locale: 'P' is 80, and 80 - 65 + 97 gives 112, 'p'.
    // Other bytes, such as those of UTF-8 sequences, pass through unchanged.
    for (char& c : path)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
#endif
    return path;
}

// Holds no state. The tree and the cache live in the test body, so nothing carries over from one
// row to the next.
class DiscoveryTest : public testing::TestWithParam<DiscoveryCase> {};

// Runs one row against an empty cache, so this covers the first pass of discovery. Behaviour that
// depends on an earlier pass is tested separately below.
TEST_P(DiscoveryTest, ChoosesTheExpectedFile) {
    const DiscoveryCase& c = GetParam();
    TempTree tree;
    ASSERT_FALSE(tree.root().empty());
    build(tree, c.files);
    DiscoveryCache cache;
    // An empty request stays empty instead of becoming the tree root, because the empty string is
    // what asks for automatic discovery.
    const std::string requested = c.requested.empty() ? "" : tree.path(c.requested);
    const fx::PresetChoice choice = choosePresetFile(requested, cache, tree.root());
    const std::string expected = c.expected.empty() ? "" : tree.path(c.expected);
    EXPECT_EQ(comparable(choice.path), comparable(expected));
    // The stamp must belong to the chosen file, not to the preferences that led to it. When
    // nothing is chosen it is zero.
    EXPECT_EQ(choice.stamp, expected.empty() ? 0 : fileStamp(expected));
}

// The generator replaces the default numeric suffixes with the row names, so a failing row can be
// found and filtered by name.
INSTANTIATE_TEST_SUITE_P(Trees, DiscoveryTest, testing::ValuesIn(discoveryCases()),
                         [](const testing::TestParamInfo<DiscoveryCase>& info) {
                             return std::string(info.param.name);
                         });

// The .xml names of a folder in the order the file system lists them.
std::vector<std::string> listingOrder(const std::string& folder) {
    // The order of readdir is up to the file system and need not be alphabetical, so tests that
    // depend on it read it from the disk instead of assuming it. The result is empty when the
    // folder cannot be opened.
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* e = ::readdir(dir)) {
        // Copied at once, because the next readdir call may overwrite the entry.
        const std::string name = e->d_name;
        // At least one character must precede the extension: "a.xml" has five characters and
        // passes, a bare ".xml" has four and does not. The match is case-sensitive, which suits
        // the lower-case names these tests create.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Three presets share t + 5, so the time alone cannot decide between them. The expected winner is
// whichever the listing gives first, which may be any of the three.
TEST(Discovery, TiedNewestPresetsFirstListedWins) {
    TempTree tree;
    const long long t = 1700000000;
    build(tree, {{kArenaPrefs, withScreens(), t},
                 {kPresets + "one.xml", withScreens(), t + 5},
                 {kPresets + "two.xml", withScreens(), t + 5},
                 {kPresets + "three.xml", withScreens(), t + 5}});
    const std::vector<std::string> order = listingOrder(tree.path(kPresets));
    // Also guards the front() call below, which is undefined on an empty vector.
    ASSERT_EQ(order.size(), 3u);
    DiscoveryCache cache;
    EXPECT_EQ(choosePresetFile("", cache, tree.root()).path, tree.path(kPresets + order.front()));
}

// Pins the limit from both sides by giving a new time first to the entry just past it, then to the
// last one inside it.
TEST(Discovery, OnlyTheFirst2000ListedPresetsTakePart) {
    TempTree tree;
    const long long t = 1700000000;
    tree.write(kArenaPrefs, withScreens(), t);
    // 2001 files, one more than the limit, stamped ten seconds before the preferences so that none
    // wins until it is touched. Their text is just "x", and one of them is still chosen below: the
    // time decides here, not the content.
    for (int i = 0; i < 2001; ++i)
        tree.write(kPresets + "p" + std::to_string(i) + ".xml", "x", t - 10);
    // Read after the last file is created, since adding files can change the order. Later steps
    // only change times and add no entries.
    const std::vector<std::string> order = listingOrder(tree.path(kPresets));
    ASSERT_EQ(order.size(), 2001u);
    DiscoveryCache cache;
    tree.touch(kPresets + order.back(), t + 10); // listed 2001st: never looked at
    EXPECT_EQ(choosePresetFile("", cache, tree.root()).path, tree.path(kArenaPrefs));
    // Index 1999 is the 2000th entry. It now ties with the 2001st at t + 10, and it has to win
    // because the other is left out, not because it is newer.
    tree.touch(kPresets + order[1999], t + 10); // listed 2000th: still counts
    EXPECT_EQ(choosePresetFile("", cache, tree.root()).path, tree.path(kPresets + order[1999]));
}

// The same cache serves both passes, which shows that the comparison with the newest preset is
// made anew: the preset leads at t + 10 against t, then loses to the preferences at t + 20.
TEST(Discovery, PreferencesSavedAgainWinBackFromANewerPreset) {
    TempTree tree;
    const long long t = 1700000000;
    build(tree, {{kArenaPrefs, withScreens(), t}, {kPresets + "Saved.xml", withScreens(), t + 10}});
    DiscoveryCache cache;
    EXPECT_EQ(choosePresetFile("", cache, tree.root()).path, tree.path(kPresets + "Saved.xml"));
    tree.touch(kArenaPrefs, t + 20);
    EXPECT_EQ(choosePresetFile("", cache, tree.root()).path, tree.path(kArenaPrefs));
}

// The preferences file is read only when its path or stamp changed: a new text under the old stamp is not
// seen.
TEST(Discovery, CacheHoldsUntilThePreferencesStampChanges) {
    TempTree tree;
    const long long t = 1700000000;
    // A and B are equally old and both older than the preferences, so neither can win by its time.
    // Whichever is chosen was reached through the name in the preferences.
    build(tree, {{kArenaPrefs, prefsNaming("A"), t},
                 {kPresets + "A.xml", withScreens(), t - 9},
                 {kPresets + "B.xml", withScreens(), t - 9}});
    DiscoveryCache cache;
    EXPECT_EQ(choosePresetFile("", cache, tree.root()).path, tree.path(kPresets + "A.xml"));
    // Path and stamp together are the key of the cache, and prefsResolved is the answer stored
    // under it: the named preset here, not the preferences file.
    EXPECT_EQ(cache.prefsPath, tree.path(kArenaPrefs));
    EXPECT_EQ(cache.prefsStamp, fileStamp(tree.path(kArenaPrefs)));
    EXPECT_EQ(cache.prefsResolved, tree.path(kPresets + "A.xml"));

    tree.write(kArenaPrefs, prefsNaming("B"), t); // same stamp as before
    EXPECT_EQ(choosePresetFile("", cache, tree.root()).path, tree.path(kPresets + "A.xml"));
    // The text already names B. Moving the stamp by one second is what makes discovery read it.
    tree.touch(kArenaPrefs, t + 1);
    EXPECT_EQ(choosePresetFile("", cache, tree.root()).path, tree.path(kPresets + "B.xml"));
}

// A preferences file that changed but cannot be parsed: this pass shows it, the cache keeps the earlier
// answer.
TEST(Discovery, UnparseablePreferencesLeaveTheCacheAlone) {
    TempTree tree;
    const long long t = 1700000000;
    build(tree, {{kArenaPrefs, prefsNaming("A"), t}, {kPresets + "A.xml", withScreens(), t - 9}});
    DiscoveryCache cache;
    ASSERT_EQ(choosePresetFile("", cache, tree.root()).path, tree.path(kPresets + "A.xml"));
    // A copy, because the next pass takes the same cache by reference and could change it.
    const DiscoveryCache before = cache;

    // The new stamp makes the cached key stale, so the file is read and the parse fails. A.xml, at
    // t - 9, is too old to win on time, which leaves the preferences file itself as the choice.
    tree.write(kArenaPrefs, kGarbage, t + 5);
    const fx::PresetChoice choice = choosePresetFile("", cache, tree.root());
    EXPECT_EQ(choice.path, tree.path(kArenaPrefs));
    EXPECT_EQ(choice.stamp, fileStamp(tree.path(kArenaPrefs)));
    EXPECT_EQ(cache.prefsPath, before.prefsPath);
    EXPECT_EQ(cache.prefsStamp, before.prefsStamp);
    EXPECT_EQ(cache.prefsResolved, before.prefsResolved);

    // Saved back under its old stamp, the cached resolution answers without a read.
    tree.write(kArenaPrefs, kGarbage, t);
    // The file still holds garbage, but its path and stamp match the untouched key again, so the
    // answer is A. Had the failed pass stored its own result, this would not hold.
    EXPECT_EQ(choosePresetFile("", cache, tree.root()).path, tree.path(kPresets + "A.xml"));
}

// A cached resolution outlives the preset it names until the preferences file is saved again.
TEST(Discovery, DeletedNamedPresetStaysChosenWithStampZero) {
    TempTree tree;
    const long long t = 1700000000;
    // B is newer than the preferences from the start, yet A is chosen as long as the name leads to
    // it.
    build(tree, {{kArenaPrefs, prefsNaming("A"), t},
                 {kPresets + "A.xml", withScreens(), t - 9},
                 {kPresets + "B.xml", withScreens(), t + 9}});
    DiscoveryCache cache;
    ASSERT_EQ(choosePresetFile("", cache, tree.root()).path, tree.path(kPresets + "A.xml"));
    tree.remove(kPresets + "A.xml");
    fx::PresetChoice choice = choosePresetFile("", cache, tree.root());
    EXPECT_EQ(choice.path, tree.path(kPresets + "A.xml"));
    // Zero is the stamp of a missing file, so a caller can tell that the chosen path currently
    // names nothing.
    EXPECT_EQ(choice.stamp, 0);
    // The new stamp forces another read. The name A now leads to no file, so discovery falls back
    // to the newest preset, B.
    tree.touch(kArenaPrefs, t + 1);
    choice = choosePresetFile("", cache, tree.root());
    EXPECT_EQ(choice.path, tree.path(kPresets + "B.xml"));
}

// The choice says what its path names, so the loader opens nothing but plain files: discovery only ever
// chooses plain files, a typed path can name anything.
TEST(Discovery, TheChoiceSaysWhatItsPathNames) {
    TempTree tree;
    const long long t = 1700000000;
    build(tree,
          {{kArenaPrefs, withScreens(), t}, {"typed.xml", withScreens(), t}, {"typed-folder.xml/", "", t}});
    DiscoveryCache cache;
    using platform::FileKind;
    // Pairs a typed path with the kind the choice must report. An empty path asks for automatic
    // discovery.
    struct Case {
        std::string requested;
        FileKind kind;
    };
    std::vector<Case> cases = {{"", FileKind::Plain},
                               {tree.path("typed.xml"), FileKind::Plain},
                               {tree.path("typed-folder.xml"), FileKind::Other},
                               {tree.path("missing.xml"), FileKind::Missing}};
#ifndef _WIN32
    build(tree, {{"typed-pipe.xml", kNamedPipe, 0}});
    cases.push_back({tree.path("typed-pipe.xml"), FileKind::Other});
#endif
    // One cache serves all the rows. A typed path is expected to be answered as it stands,
    // whatever the first row left in the cache.
    for (const Case& c : cases) {
        const fx::PresetChoice choice = choosePresetFile(c.requested, cache, tree.root());
        EXPECT_EQ(choice.kind, c.kind) << "\"" << c.requested << "\"";
        // Checks both directions: a folder or a pipe still has a stamp, and only a missing path
        // has zero. A zero stamp therefore means "not there", not "not a plain file".
        EXPECT_EQ(choice.stamp == 0, c.kind == FileKind::Missing) << "\"" << c.requested << "\"";
    }
}

// With no Documents folder the candidates are looked up relative to the current folder.
TEST(Discovery, EmptyDocumentsMeansRelativeCandidates) {
    TempTree tree;
    tree.write(kArenaPrefs, withScreens(), 1700000000);
    char previous[4096];
    // getcwd returns null when the path does not fit the buffer. Stopping here means the folder is
    // not changed before there is a way back.
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // The current folder belongs to the whole process, so it is changed only around the one call
    // that needs it.
    ASSERT_EQ(::chdir(tree.root().c_str()), 0);
    DiscoveryCache cache;
    const fx::PresetChoice choice = choosePresetFile("", cache, "");
    // Restored before the results are checked, so a failed expectation cannot leave later tests
    // running inside this tree.
    ASSERT_EQ(::chdir(previous), 0);
    // The path comes back relative, with no root or leading slash put in front, and in the
    // platform's own spelling.
    EXPECT_EQ(choice.path, fxtest::native(kArenaPrefs));
    EXPECT_NE(choice.stamp, 0);
}

} // namespace
