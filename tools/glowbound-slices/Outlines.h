// The --outlines mode of glowbound-slices: what the outline geometry makes of a preset, as JSON.
#pragma once

#include "geometry/OutlineGeometry.h"
#include "shell/ParamStore.h"

#include <string>

namespace fx::tool {

// Sets a "Slices" group parameter or one that shapes the outlines ("Style", "Size", "Join Borders", ...) by
// its display name. Numbers are parameter units, clamped to the row's range; options also take an element's
// name, switches also "on" and "off". False, with the reason, for an unknown name or a value that does not
// fit.
bool setParamByName(ParamStore& params, const std::string& name, const std::string& value,
                    std::string& problem);

// The request the plugin builds from these values for a view of w x h px.
GeometryRequest toolRequest(const ParamStore& params, int32_t w, int32_t h);

// {"view", "request", "reach", "outlines", "boxes", "units", "primitives", ...}.
std::string outlinesJson(const OutlineGeometry& geometry, const GeometryRequest& request);

// glowbound-slices --outlines FILE --view WxH [--join] [--radius R] [--set NAME=VALUE ...]
int runOutlinesCommand(int argc, char** argv);

} // namespace fx::tool
