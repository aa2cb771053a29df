// Rounding of whole-number and option values.
#include "look/ParamRounding.h"

#include <algorithm>
#include <cmath>

namespace fx {

int32_t roundParam(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    // In double: in float, the value just below 0.5 plus 0.5 rounds to 1.
    double v = value >= 0.0f ? double(value) + 0.5 : double(value) - 0.5;
    v = std::clamp(v, -2147483648.0, 2147483647.0);
    return int32_t(v);
}

int32_t optionIndex(float value, int32_t count) {
    return std::clamp(roundParam(value), 0, std::max(count, 1) - 1);
}

} // namespace fx
