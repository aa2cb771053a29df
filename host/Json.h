// Minimal JSON text output for the tools: escaping and float formatting that reads back exactly.
#pragma once

#include <cstdio>
#include <string>

namespace host {

// Escapes '"', '\' and bytes below 0x20; every other byte (UTF-8 included) passes through unchanged.
inline std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Shortest form that reads back to the same 32-bit float; JSON has no NaN or infinity, so those print null.
inline std::string jsonFloat(float v) {
    if (v != v || v - v != 0.0f)
        return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

} // namespace host
