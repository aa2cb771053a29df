// The frame's geometry request from the parameter values, and what those values ask of the slice loader.
#pragma once

#include <string>

#include "geometry/GeometryRequest.h"
#include "look/FrameContext.h"
#include "look/FramePlan.h"
#include "shell/ParamRows.h"
#include "shell/ParamStore.h"

namespace fx {

// The whole request for this frame: the slice and grid fields from the "Slices" group, the view from the
// frame's viewport, and the join, radius, period and reaches from the frame's shape values as its "Style"
// sizes them. The same values and view always give the same request.
GeometryRequest geometryRequestOf(const SliceParamValues& slices, const FrameParams& values,
                                  const FrameContext& frame);

// The same, with both sets of values read from the store.
GeometryRequest geometryRequestFromParams(const ParamStore& params, const FrameContext& frame);

// The "Slices" group's slice and grid values, by their rows.
SliceParamValues sliceParamValues(const ParamStore& params);

// The shape values that size the period and the reaches.
StyleShapeValues styleShapeValues(const FrameParams& values);

// What one frame handed the slice loader.
struct SliceSteering {
    std::string presetPath; // the trimmed "Preset File" text; empty: discovery
    bool reload = false;    // "Reload Slices" was pressed since the last frame
};

// Render thread, once per frame. Starts the loader's worker (a no-op once it runs), hands it the trimmed
// "Preset File" text and asks it to reload on a "Reload Slices" press. Loader is fx::SliceLoader, or a
// stand-in with the same three calls.
template <class Loader> SliceSteering steerSliceLoader(ParamStore& params, Loader& loader) {
    SliceSteering steering;
    steering.presetPath = trimBlanks(params.textCopy(row::PresetFile));
    loader.startWorker();
    loader.setPresetPath(steering.presetPath);
    if (params.consumeEvent(row::ReloadSlices)) {
        loader.requestReload();
        steering.reload = true;
    }
    return steering;
}

} // namespace fx
