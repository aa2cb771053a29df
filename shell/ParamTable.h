// The plugin's parameter table: one static row per parameter, the single source of names, kinds and ranges.
#pragma once

#include <cstdint>

namespace fx {

enum class ParamKind : int32_t {
    Float = 0,
    Integer = 1,
    Boolean = 2,
    Option = 3,
    Event = 4,
    Text = 5,
    Color = 6, // four host parameters: hue, saturation, brightness, alpha
    File = 7,
};

struct ParamDescriptor {
    const char* name;
    ParamKind kind;
    float defaultValue; // parameter units; the element index for options, 0 or 1 for switches
    float minValue;     // Float and Integer only
    float maxValue;
    const char* group; // empty: no group
    const char* text;  // Option: elements joined by "|"; Text: default text; File: the accepted extension
    uint32_t rgb;      // Color: default 0xRRGGBB
};

// What a plugin built on FxPlugin declares to the host.
struct PluginDescriptor {
    const ParamDescriptor* table;
    int32_t count;
    bool isSource;      // a source takes no input texture
    bool hasAudioInput; // declare the "Audio FFT" buffer after the table
};

// Glowbound's own table and descriptor.
const PluginDescriptor& glowboundDescriptor();

// Number of host parameters a row becomes.
inline int hostParamsOf(ParamKind kind) {
    return kind == ParamKind::Color ? 4 : 1;
}

constexpr uint32_t kAudioFftElements = 2048;
constexpr const char* kAudioFftName = "Audio FFT";

} // namespace fx
