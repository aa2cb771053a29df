// Shows what Glowbound makes of an Advanced Output file, or which file its discovery would choose, as JSON.
#include "platform/Files.h"
#include "slices/PresetDiscovery.h"
#include "slices/PresetReader.h"
#include "tools/glowbound-slices/Outlines.h"
#include "tools/glowbound-slices/SliceJson.h"

#include "GlowboundVersion.h"

#include <cstdio>
#include <string>

namespace {

// Prints JSON on stdout and problems on stderr, so the output can be piped while the exit status
// tells how the run went. An --outlines argument hands the whole command line to the outline
// command; anything else is parsed into a Command and dispatched by its mode. Reading and
// discovering meet in printFile, which discovery reaches only once it has a file that exists. Both
// modes print the same JSON layout, with the discovery result added when there is one.
constexpr int kExitOk = 0;
constexpr int kExitRejected = 1; // the file was read but holds no Advanced Output set, or nothing was found
constexpr int kExitUsage = 2;    // bad arguments or an unreadable file

const char* const kUsage =
    "usage: glowbound-slices FILE\n"
    "       glowbound-slices --discover DOCUMENTS [--preset-file PATH]\n"
    "       glowbound-slices --outlines FILE [--view WxH] [--join] [--radius R] [--set NAME=VALUE ...]\n"
    "       glowbound-slices --version\n"
    "\n"
    "Prints, as JSON, the slices Glowbound reads from an Advanced Output preset or preferences file.\n"
    "With --discover, first chooses the file as the plugin does, with DOCUMENTS as the Documents folder\n"
    "(and PATH as the \"Preset File\" text), and adds \"chosenPath\" and \"stamp\".\n"
    "With --outlines, prints the outlines, units and primitives the outline geometry makes of the file.\n"
    "Exit status: 0 read, 1 no ScreenSetup in the file or no file found, 2 bad arguments or unreadable "
    "file.\n";

// A plain FILE argument never touches mode, so Read has to stay the default.
struct Command {
    enum class Mode { Read, Discover, Help } mode = Mode::Read;
    std::string file;       // Read
    std::string documents;  // Discover
    std::string presetFile; // Discover: the typed path
};

int usage(const char* problem) {
    if (problem)
        std::fprintf(stderr, "glowbound-slices: %s\n", problem);
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// False (with a message) when the arguments make no command.
bool parseArguments(int argc, char** argv, Command& command, std::string& problem) {
    bool haveDocuments = false, haveFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help wins over the checks after the loop, so "a.xml b" fails but "a.xml --help" prints
        // the help. An error in an earlier argument is still reported first.
        if (arg == "--help" || arg == "-h") {
            command.mode = Command::Mode::Help;
            return true;
        }
        if (arg == "--discover" || arg == "--preset-file") {
            if (i + 1 >= argc) {
                problem = arg + " needs a value";
                return false;
            }
            (arg == "--discover" ? command.documents : command.presetFile) = argv[++i];
            if (arg == "--discover") {
                command.mode = Command::Mode::Discover;
                haveDocuments = true;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            problem = "unknown option " + arg;
            return false;
        } else if (!haveFile) {
            // A lone "-" also ends up here as a file name, because the option test wants more than
            // one character. haveFile, not the text, records that a file was given, so an empty
            // argument counts too.
            command.file = arg;
            haveFile = true;
        } else {
            problem = "more than one file given";
            return false;
        }
    }
    if (haveDocuments && haveFile) {
        problem = "give either FILE or --discover, not both";
        return false;
    }
    // With only --preset-file given, the message names the missing --discover instead of a missing
    // file.
    if (!haveDocuments && !haveFile) {
        problem = command.presetFile.empty() ? "no file given" : "--preset-file needs --discover";
        return false;
    }
    // Reached with a FILE present, so this catches FILE combined with --preset-file.
    if (!haveDocuments && !command.presetFile.empty()) {
        problem = "--preset-file needs --discover";
        return false;
    }
    return true;
}

// Reads and prints one file; choice, when given, is printed too.
int printFile(const std::string& path, const fx::PresetChoice* choice) {
    std::string text;
    fx::SliceSet set;
    if (!platform::readWholeFile(path, text, fx::kMaxPresetBytes)) {
        // A discovered file that cannot be read still yields JSON, with "ok" false, no slices and
        // the chosen path. A FILE named directly yields only the message.
        if (choice)
            std::fputs(fx::tool::sliceSetJson(set, false, choice).c_str(), stdout);
        std::fprintf(stderr,
                     "glowbound-slices: cannot read %s (missing, not a file, or larger than 48 MiB)\n",
                     path.c_str());
        return kExitUsage;
    }
    // The JSON is printed whatever readPreset returns, so a rejected file gives "ok" false on
    // stdout as well as exit status 1.
    const bool ok = fx::readPreset(text, set);
    std::fputs(fx::tool::sliceSetJson(set, ok, choice).c_str(), stdout);
    if (!ok) {
        std::fprintf(stderr, "glowbound-slices: %s has no ScreenSetup element or nests too deep\n",
                     path.c_str());
        return kExitRejected;
    }
    return kExitOk;
}

int runRead(const Command& command) {
    return printFile(command.file, nullptr);
}

int runDiscover(const Command& command) {
    fx::DiscoveryCache cache;
    const fx::PresetChoice choice = fx::choosePresetFile(command.presetFile, cache, command.documents);
    // A stamp of 0 stands for a chosen file that does not exist. Its path is still printed, and
    // the exit status is 1; a file that exists but cannot be read goes on to printFile and gives
    // 2.
    if (choice.path.empty() || choice.stamp == 0) {
        std::fputs(fx::tool::sliceSetJson(fx::SliceSet(), false, &choice).c_str(), stdout);
        std::fprintf(stderr, "glowbound-slices: %s\n",
                     choice.path.empty()
                         ? "no AdvancedOutput.xml under the Documents folder's Resolume folders"
                         : "the chosen file does not exist");
        return kExitRejected;
    }
    return printFile(choice.path, &choice);
}

} // namespace

int main(int argc, char** argv) {
    // Accepted only as the sole argument; next to others, parseArguments refuses it as an unknown
    // option.
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("glowbound-slices %s\n", fx::kVersionText);
        return kExitOk;
    }
    // This scan must come before parseArguments, which does not know --outlines and would reject
    // it.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--outlines")
            return fx::tool::runOutlinesCommand(argc, argv);
    }
    Command command;
    std::string problem;
    if (!parseArguments(argc, argv, command, problem))
        return usage(problem.c_str());
    switch (command.mode) {
    case Command::Mode::Help:
        std::fputs(kUsage, stdout);
        return kExitOk;
    case Command::Mode::Read:
        return runRead(command);
    case Command::Mode::Discover:
        return runDiscover(command);
    }
    // Reached only if mode holds none of the three enumerators; it gives every path a return
    // value.
    return kExitUsage;
}
