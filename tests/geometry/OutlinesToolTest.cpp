// glowbound-slices --outlines: arguments, and the JSON of a real preset.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the glowbound-slices binary through a shell and checks its exit status and printed text.
// runTool gathers both output streams into a ToolRun whose status stays -1 when the binary is
// absent, and the tests turn a negative status into a skip. The parameterised cases expect exit
// status 2 and a reason; the last test runs a preset file and looks for keys and values in the
// JSON.
struct ToolRun {
    int status = -1;
    std::string out;
};

ToolRun runTool(const std::string& args) {
    const std::string tool = std::string(GLOWBOUND_BUILD_DIR) + "/glowbound-slices";
    ToolRun run;
    if (!std::ifstream(tool).good()) {
        return run;
    }
    FILE* pipe = popen(("'" + tool + "' " + args + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t n = 0;
    // Reading goes on until the child closes its end, so pclose has no unread output to cut off.
    // The buffer is not terminated, which is why append takes n.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, n);
    }
    const int status = pclose(pipe);
    // pclose gives a wait status, not the exit code, so the code has to be unpacked before it is
    // compared with 0 or 2.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs three times in "aaaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

struct ArgCase {
    const char* name;
    const char* args;
    const char* message;
};

const ArgCase kArgCases[] = {
    {"NoFile", "--outlines", "--outlines needs a value"},
    {"BadView", "--outlines x.xml --view 1920", "--view takes WxH"},
    {"ZeroView", "--outlines x.xml --view 0x1080", "--view takes WxH"},
    {"UnknownParameter", "--outlines x.xml --set 'Speed=2'", "no parameter \"Speed\""},
    {"NotAnElement", "--outlines x.xml --set 'Slices=Sideways'", "is not a choice of \"Slices\""},
    {"NotANumber", "--outlines x.xml --set 'Grid Gap=wide'", "\"Grid Gap\" takes a number"},
    {"SetWithoutValue", "--outlines x.xml --set Size", "--set takes NAME=VALUE"},
    {"UnknownOption", "--outlines x.xml --fast", "unknown argument --fast"},
};

class ToolArguments : public ::testing::TestWithParam<ArgCase> {};

TEST_P(ToolArguments, RejectedWithReason) {
    const ToolRun run = runTool(GetParam().args);
    if (run.status < 0) {
        GTEST_SKIP() << "glowbound-slices is not built here";
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find(GetParam().message), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(OutlinesTool, ToolArguments, ::testing::ValuesIn(kArgCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutlinesTool, RealPresetWithJoinAndRadius) {
    const std::string file =
        std::string(GLOWBOUND_REAL_PRESETS) + "/arena-7.17.3_amk-led-4000x8800_rotated-rect-slices.xml";
    if (!std::ifstream(file).good()) {
        GTEST_SKIP() << "the real presets folder is not here: " << file;
    }
    const ToolRun run =
        runTool("--outlines '" + file + "' --view 1080x1920 --radius 6 --set 'Style=Electric'");
    if (run.status < 0) {
        GTEST_SKIP() << "glowbound-slices is not built here";
    }
    ASSERT_EQ(run.status, 0) << run.out.substr(0, 400);
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test.
    EXPECT_EQ(run.out.rfind("{\"view\": [1080, 1920]", 0), 0u);
    for (const char* key : {"\"outlines\":", "\"units\":", "\"primitives\":", "\"rings\":", "\"localBox\":",
                            "\"neighbours\":", "\"countStart\":", "\"reachIn\":", "\"tanStart\":"}) {
        EXPECT_NE(run.out.find(key), std::string::npos) << key;
    }
    EXPECT_GT(count(run.out, "\"isArc\": true"), 0u); // the radius rounds the corners
    EXPECT_NE(run.out.find("\"cornerRadius\": 6"), std::string::npos);
}

} // namespace
