// The preset reader: one forward pass over an Advanced Output XML file that picks out the slices.
#pragma once

#include "slices/SliceSet.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace fx {

// Largest preset or preferences file the slice source reads (48 MiB).
constexpr size_t kMaxPresetBytes = 50331648;

// Resets set to the empty set and fills it from the file text; sourcePath and version stay empty and 0.
// An outline of more than kMaxSlicePoints points is simplified to that many, keeping its shape.
// True when the text held a ScreenSetup opening tag and did not nest too deep. On false the set is to be
// dropped. Pure: any thread, no state kept between calls.
bool readPreset(std::string_view text, SliceSet& set);

// The decoded text of one attribute value: the five XML entities and numeric character references (written as
// UTF-8); anything else, including an "&" without a near ";", is copied unchanged.
std::string decodeEntities(const char* first, const char* end);

// The set invariants every successful read guarantees; on a break, why holds a short reason.
bool checkReadInvariants(const SliceSet& set, std::string* why = nullptr);

} // namespace fx
