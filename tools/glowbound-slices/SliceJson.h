// JSON text of what the preset reader makes of a file, for the glowbound-slices tool.
#pragma once

#include "slices/PresetDiscovery.h"
#include "slices/SliceSet.h"

#include <string>

namespace fx::tool {

// {"ok", "compWidth", "compHeight", "screenCount", "presetFile", "slices": [...]} and, when choice is given,
// "chosenPath" and "stamp". Floats read back to the same 32-bit value; names keep their bytes.
std::string sliceSetJson(const SliceSet& set, bool ok, const PresetChoice* choice);

} // namespace fx::tool
