// The --outlines mode of glowbound-slices: what the outline geometry makes of a preset, as JSON.
#pragma once

#include "geometry/OutlineGeometry.h"

#include <string>

namespace fx::tool {

// {"view", "request", "reach", "outlines", "boxes", "units", "primitives", ...}.
std::string outlinesJson(const OutlineGeometry& geometry, const GeometryRequest& request);

// glowbound-slices --outlines FILE --view WxH [--join] [--radius R] [--set NAME=VALUE ...]
int runOutlinesCommand(int argc, char** argv);

} // namespace fx::tool
