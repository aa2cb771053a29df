// JSON text of a slice set.
#include "tools/glowbound-slices/SliceJson.h"

#include "host/Json.h"

namespace fx::tool {

using host::jsonFloat;
using host::jsonString;

// Builds the JSON text piece by piece in one string, from the set's header values to one line per
// slice. The keys of the set are written even when ok is false, so a default set gives a complete
// object with an empty list. A null choice leaves out the two discovery keys.
std::string sliceSetJson(const SliceSet& set, bool ok, const PresetChoice* choice) {
    std::string out = "{";
    out += "\"ok\": " + std::string(ok ? "true" : "false");
    out += ", \"compWidth\": " + jsonFloat(set.compWidth);
    out += ", \"compHeight\": " + jsonFloat(set.compHeight);
    out += ", \"screenCount\": " + std::to_string(set.screenCount);
    out += ", \"presetFile\": " + jsonString(set.presetFile);
    if (choice) {
        out += ", \"chosenPath\": " + jsonString(choice->path);
        out += ", \"stamp\": " + std::to_string(choice->stamp);
    }
    out += ", \"slices\": [";
    for (size_t i = 0; i < set.slices.size(); ++i) {
        const Slice& s = set.slices[i];
        out += i == 0 ? "\n  " : ",\n  ";
        out += "{\"name\": " + jsonString(s.name);
        out += ", \"screen\": " + std::to_string(s.screen);
        out += ", \"enabled\": " + std::string(s.enabled ? "true" : "false");
        out += ", \"isRect\": " + std::string(s.isRect ? "true" : "false");
        out += ", \"points\": [";
        // The points are a flat run of numbers, not pairs as in the outline JSON.
        for (size_t k = 0; k < s.points.size(); ++k) {
            if (k > 0)
                out += ", ";
            out += jsonFloat(s.points[k]);
        }
        out += "]}";
    }
    // An empty list closes as "[]" on the same line; otherwise the bracket gets its own line.
    out += set.slices.empty() ? "]}\n" : "\n]}\n";
    return out;
}

} // namespace fx::tool
