// Preset files and discovery, checked with the same reader and discovery rules as the plugin's.
#include "Presets.h"

#include "platform/Files.h"
#include "slices/PresetDiscovery.h"
#include "slices/PresetReader.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace render_tool {

// Checks preset files before a render and points preset discovery at a chosen Documents folder.
// checkPreset and fileReadable share one size limit, but only the first parses the text.
// useDocumentsFolder runs the discovery once to be sure there is something to find, then changes
// HOME for the whole process, so it has to be called before whatever is meant to see the new
// value.
bool checkPreset(const std::string& path, std::string& problem) {
    std::string text;
    fx::SliceSet set;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) ||
        !platform::readWholeFile(path, text, fx::kMaxPresetBytes)) {
        problem = "cannot read the preset " + path + " (missing, not a file, or larger than 48 MiB)";
        return false;
    }
    if (!fx::readPreset(text, set)) {
        problem = path + " is no Advanced Output preset (it has no ScreenSetup element)";
        return false;
    }
    // A preset without slices is still valid, so this warns and the check succeeds.
    if (set.slices.empty())
        std::fprintf(stderr, "glowbound-render: %s holds no slices\n", path.c_str());
    return true;
}

bool useDocumentsFolder(const std::string& documents, std::string& madeHome, std::string& problem) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(documents, ec)) {
        problem = "the Documents folder " + documents + " does not exist";
        return false;
    }
    fx::DiscoveryCache cache;
    const fx::PresetChoice choice = fx::choosePresetFile("", cache, documents);
    if (choice.path.empty() || choice.stamp == 0) {
        problem = "no Advanced Output preset to discover under " + documents +
                  " (it looks for Resolume Arena or Avenue's AdvancedOutput.xml and its presets)";
        return false;
    }
    std::fprintf(stderr, "glowbound-render: discovered %s\n", choice.path.c_str());
    fs::path home;
    const fs::path docs = fs::absolute(documents).lexically_normal();
    // A trailing slash leaves the path without a file name: /a/Documents/ is cut to /a/Documents,
    // and HOME becomes /a.
    const fs::path bare = docs.has_filename() ? docs : docs.parent_path();
    if (bare.filename() == "Documents") {
        home = bare.parent_path();
    } else {
        // A folder of any other name is reached through a new home holding a link called
        // Documents. The link's target is absolute, since a relative one would be resolved from
        // the link's own folder.
        home = fs::temp_directory_path() / ("glowbound-home-" + std::to_string(std::random_device()()));
        fs::create_directories(home, ec);
        // Handed out before the link is made, so the caller knows of the folder even when the next
        // step fails.
        madeHome = home.string();
        fs::create_directory_symlink(bare, home / "Documents", ec);
        if (ec) {
            problem = "cannot point a Documents folder at " + documents + ": " + ec.message();
            return false;
        }
    }
    ::setenv("HOME", home.string().c_str(), 1);
    return true;
}

// Reads the whole file and drops the text, so a file over the preset size limit counts as
// unreadable too.
bool fileReadable(const std::string& path) {
    std::error_code ec;
    std::string text;
    return std::filesystem::is_regular_file(path, ec) &&
           platform::readWholeFile(path, text, fx::kMaxPresetBytes);
}

} // namespace render_tool
