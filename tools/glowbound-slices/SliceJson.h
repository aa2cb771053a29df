// JSON text of what the preset reader makes of a file, for the glowbound-slices tool.
#pragma once

#include "slices/PresetDiscovery.h"
#include "slices/SliceSet.h"

#include <string>

namespace fx::tool {

// A JSON string literal: quote, backslash and bytes below 0x20 escaped, every other byte passed through.
std::string jsonString(const std::string& bytes);

// A float written so that it reads back to the same 32-bit value; null when it is not finite.
std::string jsonFloat(float value);

// {"ok", "compWidth", "compHeight", "screenCount", "presetFile", "slices": [...]} and, when choice is given,
// "chosenPath" and "stamp".
std::string sliceSetJson(const SliceSet& set, bool ok, const PresetChoice* choice);

} // namespace fx::tool
