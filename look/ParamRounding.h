// Parameter values as the frame reads them: whole numbers and option elements, each kind rounded one way.
#pragma once

#include <cstdint>

namespace fx {

// A whole-number value: rounded half away from zero; not a number gives 0, values past the int range
// saturate.
int32_t roundParam(float value);

// The element an option value picks among `count` elements: rounded half away from zero, then bounded to
// 0..count - 1 (not a number gives 0). A host may send any number, far past the last element or below the
// first, and every drawing step reads the same element from it.
int32_t optionIndex(float value, int32_t count);

} // namespace fx
