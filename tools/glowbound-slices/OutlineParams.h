// The parameters that --outlines takes by name: the "Slices" group and those that shape the outlines, as a
// host sees them, set through the host's parameter parser into the plugin's own parameter store.
#pragma once

#include "geometry/GeometryRequest.h"
#include "host/PluginHost.h"
#include "shell/ParamStore.h"

#include <string>
#include <vector>

namespace fx::tool {

// The settable parameters as the plugin declares them to a host: host index, name, type, range and choices,
// from the same table the plugin answers the host's queries with.
const std::vector<host::ParamInfo>& outlineParams();

// Sets one of outlineParams() by its display name, with the value rules of glowbound-render's --set (options
// by choice name or value, switches on/off, numbers within the range). False, with the reason, for a name
// that shapes no outline or a value that does not fit.
bool setParamByName(ParamStore& params, const std::string& name, const std::string& value,
                    std::string& problem);

// The request the plugin builds from these values for a view of w x h px.
GeometryRequest toolRequest(const ParamStore& params, int32_t w, int32_t h);

} // namespace fx::tool
