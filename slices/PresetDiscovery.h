// Which file holds the slices to show: the typed "Preset File", or the host's preferences file and its
// presets.
#pragma once

#include "platform/Files.h"

#include <cstdint>
#include <string>

namespace fx {

// What the last successful read of a preferences file resolved to; kept by the loader, used by its worker
// only.
struct DiscoveryCache {
    std::string prefsPath;     // the preferences file read last time
    int64_t prefsStamp = -1;   // its stamp at that time
    std::string prefsResolved; // the file it resolved to
};

struct PresetChoice {
    std::string path;  // may be empty: nothing to show
    int64_t stamp = 0; // change stamp of path; 0 when empty or missing
    // Plain or Missing, except for a typed path, which can name anything: discovery itself passes over
    // whatever is not a plain file as if it were missing.
    platform::FileKind kind = platform::FileKind::Missing;
};

// Worker thread only. requested is the trimmed "Preset File" text (empty selects discovery); documents is the
// user's Documents folder to search.
PresetChoice choosePresetFile(const std::string& requested, DiscoveryCache& cache,
                              const std::string& documents);

// The same, searching the user's own Documents folder.
PresetChoice choosePresetFile(const std::string& requested, DiscoveryCache& cache);

} // namespace fx
