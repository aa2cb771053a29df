// Preset discovery: the typed path, else the host's preferences file, the preset it names, or a newer preset.
#include "slices/PresetDiscovery.h"

#include "platform/Files.h"
#include "slices/PresetReader.h"

namespace fx {

namespace {

using platform::FileKind;
using platform::fileStatus;
using platform::joinPath;

// The stamp of a plain file; 0 for anything else, which discovery treats as missing: a named pipe or a
// device in the host's folders must not hold up a pass.
int64_t plainFileStamp(const std::string& path) {
    const platform::FileStatus status = fileStatus(path);
    return status.kind == FileKind::Plain ? status.stamp : 0;
}

// Host folders inside Documents, in the order they are tried; the first with a preferences file wins.
constexpr const char* kHostFolders[] = {"Resolume Arena", "Resolume Arena 7", "Resolume Avenue"};
constexpr const char* kPreferencesFile = "AdvancedOutput.xml";

// A preset name that could step out of the presets folder is no preset name.
bool isPlainName(const std::string& name) {
    return name.find_first_of("/\\:") == std::string::npos;
}

// The file the preferences file stands for: the preset it names when it has no screens of its own and that
// preset exists, else itself. A preferences file that cannot be read or parsed leaves the cache alone, so the
// next pass tries it again.
std::string resolvePreferences(const std::string& prefs, int64_t prefsStamp, const std::string& presetsFolder,
                               DiscoveryCache& cache) {
    if (prefs == cache.prefsPath && prefsStamp == cache.prefsStamp)
        return cache.prefsResolved;
    std::string resolved = prefs;
    std::string text;
    SliceSet scratch;
    if (!platform::readWholeFile(prefs, text, kMaxPresetBytes) || !readPreset(text, scratch))
        return resolved;
    if (scratch.screenCount == 0 && !scratch.presetFile.empty() && isPlainName(scratch.presetFile)) {
        // ".xml" is always added, also to a name that already ends in it.
        const std::string named = joinPath(presetsFolder, scratch.presetFile + ".xml");
        if (plainFileStamp(named) != 0)
            resolved = named;
    }
    cache.prefsPath = prefs;
    cache.prefsStamp = prefsStamp;
    cache.prefsResolved = resolved;
    return resolved;
}

} // namespace

PresetChoice choosePresetFile(const std::string& requested, DiscoveryCache& cache,
                              const std::string& documents) {
    if (!requested.empty()) {
        const platform::FileStatus status = fileStatus(requested);
        return PresetChoice{requested, status.stamp, status.kind};
    }

    // The first host folder with a preferences file wins, whatever the dates of the others.
    std::string hostFolder, prefs;
    int64_t prefsStamp = 0;
    for (const char* folder : kHostFolders) {
        const std::string host = joinPath(documents, folder);
        for (const char* prefsFolder : {"Preferences", "preferences"}) {
            const std::string candidate = joinPath(joinPath(host, prefsFolder), kPreferencesFile);
            const int64_t stamp = plainFileStamp(candidate);
            if (stamp != 0) {
                hostFolder = host;
                prefs = candidate;
                prefsStamp = stamp;
                break;
            }
        }
        if (prefsStamp != 0)
            break;
    }
    if (prefsStamp == 0)
        return PresetChoice{};

    const std::string presetsFolder = joinPath(joinPath(hostFolder, "Presets"), "Advanced Output");
    PresetChoice choice;
    choice.path = resolvePreferences(prefs, prefsStamp, presetsFolder, cache);
    const platform::FileStatus resolved = fileStatus(choice.path);
    choice.stamp = resolved.kind == FileKind::Plain ? resolved.stamp : 0;
    choice.kind = resolved.kind == FileKind::Plain ? FileKind::Plain : FileKind::Missing;
    if (choice.path != prefs)
        return choice; // the preset the preferences file names, and nothing else

    // A preset saved after the preferences file takes over; on equal stamps the earlier choice stays.
    for (const std::string& name : platform::listFiles(presetsFolder, ".xml")) {
        std::string path = joinPath(presetsFolder, name);
        const int64_t stamp = plainFileStamp(path);
        if (stamp > choice.stamp) {
            choice.path = std::move(path);
            choice.stamp = stamp;
            choice.kind = FileKind::Plain;
        }
    }
    return choice;
}

PresetChoice choosePresetFile(const std::string& requested, DiscoveryCache& cache) {
    return choosePresetFile(requested, cache, platform::documentsFolder());
}

} // namespace fx
