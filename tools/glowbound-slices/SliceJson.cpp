// JSON text of a slice set.
#include "tools/glowbound-slices/SliceJson.h"

#include <cmath>
#include <cstdio>

namespace fx::tool {

std::string jsonString(const std::string& bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string jsonFloat(float value) {
    if (!std::isfinite(value))
        return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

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
        for (size_t k = 0; k < s.points.size(); ++k) {
            if (k > 0)
                out += ", ";
            out += jsonFloat(s.points[k]);
        }
        out += "]}";
    }
    out += set.slices.empty() ? "]}\n" : "\n]}\n";
    return out;
}

} // namespace fx::tool
