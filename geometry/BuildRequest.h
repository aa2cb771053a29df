// The frame's geometry request from the "Slices" parameter group, keeping the slice loader in step.
#pragma once

#include "geometry/GeometryRequest.h"
#include "shell/FrameContext.h"
#include "shell/ParamStore.h"

namespace fx {

// The ten "Slices" rows, read at consecutive rows from firstRow: "Slices", "Screen", "Slice From", "Slice
// To", "Name Filter", "Grid Columns", "Grid Rows", "Grid Gap", "Preset File", "Reload Slices".
SliceParamValues sliceParamValues(const ParamStore& params, int firstRow);

// Render thread, once per frame. Starts the loader's worker (a no-op once it runs), fills the slice and view
// fields of the request, hands the loader the trimmed "Preset File" text and asks it to reload on a "Reload
// Slices" press. Loader is fx::SliceLoader, or a stand-in with the same three calls.
template <class Loader>
GeometryRequest buildGeometryRequest(ParamStore& params, int firstRow, const FrameContext& frame,
                                     Loader& loader) {
    loader.startWorker();
    GeometryRequest request =
        makeGeometryRequest(sliceParamValues(params, firstRow), frame.viewport[2], frame.viewport[3]);
    loader.setPresetPath(trimBlanks(params.textCopy(firstRow + 8)));
    if (params.consumeEvent(firstRow + 9)) {
        loader.requestReload();
    }
    return request;
}

// The shape parameters that size the period and the reaches, read from their rows.
StyleShapeValues styleShapeValues(const ParamStore& params);

} // namespace fx
