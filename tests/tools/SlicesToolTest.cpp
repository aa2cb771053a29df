// The glowbound-slices tool as users run it: JSON of a file or of discovery, exit status, usage on bad input.
#include "slices/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using fxtest::TempTree;

// Each case starts the built command-line program once through a shell, collects its standard
// output and exit status, and searches that output for expected pieces of text. The cases come
// from one table, and the test body builds a small file tree anew for each of them. The root of
// that tree is known only at run time, so arguments and expected texts carry a placeholder that is
// replaced just before use.
struct ToolRun {
    // Stays -1 when the pipe cannot be opened. No row expects -1, so such a run fails its case.
    int status = -1;
    std::string out;
};

// Single quotes make the shell take the argument literally, spaces included. A single quote cannot
// stand inside them, so it closes the string, adds an escaped quote and reopens it: a'b becomes
// 'a'\''b'.
std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

ToolRun runTool(const std::vector<std::string>& args) {
    std::string command = quoted(std::string(GLOWBOUND_BUILD_DIR) + "/glowbound-slices");
    for (const std::string& a : args)
        command += " " + quoted(a);
    // Standard error is dropped, so a row can only match what the tool prints to standard output.
    command += " 2>/dev/null";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    // Drains the pipe to its end before pclose waits; otherwise a long output could fill the pipe
    // and block the program.
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, got);
    const int raw = ::pclose(pipe);
    // pclose returns a wait status, not the exit code, so the code has to be unpacked from it.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Covers escaping and number output: quotes, a backslash, a tab and a two-byte UTF-8 letter in
// names, and 0.1, which comes back as 0.100000001. The input rectangle has only three points, so
// isRect is expected to be false.
const char* const kOddNames =
    "<ScreenSetup presetFile=\"A &quot;B&quot;\"><CurrentCompositionTextureSize width=\"0.1\" "
    "height=\"1080\"/>"
    "<screens><Screen><layers><Slice><Params><Param name=\"Name\" "
    "value=\"q&quot;b\\s&#9;t\xC3\xA4\"/></Params>"
    "<InputRect><v x=\"0.1\" y=\"-2.5e-7\"/><v x=\"10\" y=\"0\"/><v x=\"10\" y=\"10\"/></InputRect></Slice>"
    "</layers></Screen></screens></ScreenSetup>";

struct ToolCase {
    const char* name;
    std::vector<std::string> args; // "@" stands for the tree root, "@/x" for a file in it
    int status;
    // Each piece may occur anywhere in the output, in any order. An empty list checks the status
    // alone.
    std::vector<std::string> contains;
};

void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<ToolCase> toolCases() {
    const std::string led = fxtest::dataFile("arena-7.22.9_dmx-lumiverses_3-dmxscreens-pixel-slices.xml");
    const std::string prefs = fxtest::dataFile("arena-7.21.3_prefs-AdvancedOutput_pointer-only.xml");
    // Status 0 is an answer, 1 a rejected file or a discovery that finds nothing, 2 bad usage or a
    // file that is not there.
    return {
        {"RealPreset",
         {led},
         0,
         {"{\"ok\": true, \"compWidth\": 1920, \"compHeight\": 1080, \"screenCount\": 0", "\"slices\": []"}},
        {"PreferencesFile", {prefs}, 0, {"\"presetFile\": \"211024-all\""}},
        {"NamesEscapedFloatsExact",
         {"@/odd.xml"},
         0,
         {"\"compWidth\": 0.100000001", "\"presetFile\": \"A \\\"B\\\"\"",
          "{\"name\": \"q\\\"b\\\\s\\u0009t\xC3\xA4\", \"screen\": 1, \"enabled\": true, \"isRect\": false, "
          "\"points\": [0.100000001, -2.49999999e-07, 10, 0, 10, 10]}"}},
        {"RejectedFile", {"@/bad.xml"}, 1, {"\"ok\": false"}},
        {"MissingFile", {"@/none.xml"}, 2, {}},
        {"NoArguments", {}, 2, {}},
        {"UnknownOption", {"--outline", "x"}, 2, {}},
        {"TwoFiles", {led, prefs}, 2, {}},
        {"PresetFileWithoutDiscover", {"--preset-file", led}, 2, {}},
        {"Help", {"--help"}, 0, {"usage: glowbound-slices FILE"}},
        {"Version", {"--version"}, 0, {"glowbound-slices " GLOWBOUND_VERSION_TEXT "\n"}},
        {"DiscoverFollowsThePreferences",
         {"--discover", "@"},
         0,
         {"\"chosenPath\": \"@/Resolume Arena/Presets/Advanced Output/Odd.xml\"",
          "\"stamp\": 132444736000000000", "\"presetFile\": \"A \\\"B\\\"\""}},
        {"DiscoverWithTypedPath",
         {"--discover", "@", "--preset-file", prefs},
         0,
         {"\"presetFile\": \"211024-all\""}},
        {"DiscoverFindsNothing", {"--discover", "@/Empty"}, 1, {"\"chosenPath\": \"\", \"stamp\": 0"}},
    };
}

class SlicesToolTest : public testing::TestWithParam<ToolCase> {};

TEST_P(SlicesToolTest, Answers) {
    TempTree tree;
    tree.write("odd.xml", kOddNames);
    tree.write("bad.xml", "<XmlState>no setup element in here</XmlState>");
    tree.write("Resolume Arena/Preferences/AdvancedOutput.xml", "<ScreenSetup presetFile=\"Odd\"/>   ",
               1700000000);
    // The stamp is expected back as a FILETIME: (1600000000 + 11644473600) * 10000000 =
    // 132444736000000000.
    tree.write("Resolume Arena/Presets/Advanced Output/Odd.xml", kOddNames, 1600000000);
    tree.folder("Empty");
    const auto expand = [&](std::string s) {
        // The search resumes behind the inserted root, so an "@" within the root itself is not
        // expanded again.
        for (size_t at = s.find('@'); at != std::string::npos; at = s.find('@', at + tree.root().size()))
            s.replace(at, 1, tree.root());
        return s;
    };
    std::vector<std::string> args;
    for (const std::string& a : GetParam().args)
        args.push_back(expand(a));
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.status, GetParam().status) << run.out;
    for (const std::string& piece : GetParam().contains)
        EXPECT_NE(run.out.find(expand(piece)), std::string::npos) << "missing " << expand(piece) << " in\n"
                                                                  << run.out;
}

INSTANTIATE_TEST_SUITE_P(Runs, SlicesToolTest, testing::ValuesIn(toolCases()),
                         [](const testing::TestParamInfo<ToolCase>& info) {
                             // The row name becomes part of the test name, so it must be unique
                             // and hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

} // namespace
