// The built-in moving test card: colour bars, a grey ramp, a framing grid and marks that move with time, so
// a clip shows at a glance whether the source is scaled, flipped or frozen.
#pragma once

#include "host/Image.h"

namespace render_tool {

// Opaque; the same picture for the same size and time.
host::Image testCard(int32_t width, int32_t height, double seconds);

} // namespace render_tool
