// Named parameter values for the outline geometry, resolved as glowbound-render resolves them.
#include "tools/glowbound-slices/OutlineParams.h"

#include "host/ParamByName.h"
#include "shell/GeometryRequestFromParams.h"
#include "shell/ParamRows.h"
#include "shell/ParamTable.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace fx::tool {
namespace {

// Rows --set accepts: the "Slices" group (but the file and the reload button) and the outline shapers.
const int kSettableRows[] = {
    row::Slices,     row::Screen,       row::SliceFrom,   row::SliceTo, row::NameFilter, row::GridColumns,
    row::GridRows,   row::GridGap,      row::Style,       row::Size,    row::Thickness,  row::Inset,
    row::CornerSize, row::EffectHeight, row::Detail,      row::Energy,  row::AudioReact, row::Glow,
    row::GlowSize,   row::JoinBorders,  row::CornerRadius};

bool settable(int32_t row) {
    return std::find(std::begin(kSettableRows), std::end(kSettableRows), row) != std::end(kSettableRows);
}

// Every host parameter of the plugin, in host order: the host index is the position.
const std::vector<HostParam>& declarations() {
    static const std::vector<HostParam> all = hostParams(glowboundDescriptor());
    return all;
}

// What a host's queries report of a declaration.
host::ParamInfo reported(const ffgl::ParamDeclaration& d, uint32_t index) {
    host::ParamInfo p;
    p.index = index;
    p.name = d.name;
    p.type = d.type;
    p.defaultValue = d.defaultValue;
    p.defaultText = d.defaultText;
    p.range = d.range;
    p.group = d.group;
    for (size_t e = 0; e < d.elementNames.size(); ++e)
        p.elements.push_back({d.elementNames[e], d.elementValues[e]});
    p.elementCount = uint32_t(p.elements.size());
    p.extensions = d.extensions;
    p.usage = d.usage;
    return p;
}

} // namespace

const std::vector<host::ParamInfo>& outlineParams() {
    static const std::vector<host::ParamInfo> params = [] {
        std::vector<host::ParamInfo> out;
        for (size_t i = 0; i < declarations().size(); ++i) {
            if (settable(declarations()[i].row))
                out.push_back(reported(declarations()[i].declaration, uint32_t(i)));
        }
        return out;
    }();
    return params;
}

bool setParamByName(ParamStore& params, const std::string& name, const std::string& value,
                    std::string& problem) {
    const std::vector<host::ParamInfo>& settableParams = outlineParams();
    if (host::findParam(settableParams, name) == nullptr) {
        problem = "no parameter \"" + name + "\" shapes the outlines";
        return false;
    }
    host::ParamWrite w;
    if (!host::resolveParam(settableParams, {name, value, "--set"}, w, problem))
        return false;
    if (w.isText)
        return params.setText(w.index, w.text.c_str());
    assert(w.floats.size() == 1 && "the settable rows are single values, no colours");
    // In parameter units, clamped and rounded as the row asks, as a host's value arrives.
    return params.setValue(declarations()[w.index].row, w.floats[0]);
}

GeometryRequest toolRequest(const ParamStore& params, int32_t w, int32_t h) {
    FrameContext frame;
    frame.viewport[2] = w;
    frame.viewport[3] = h;
    return geometryRequestFromParams(params, frame);
}

} // namespace fx::tool
