// Parameter values into the geometry request: every row the request depends on is read here and only here.
#include "shell/GeometryRequestFromParams.h"

#include <algorithm>

#include "look/StyleTable.h"
#include "shell/FrameParamsFromStore.h"

namespace fx {

// Copies slice, grid and style values out of the parameter store and joins them with the frame's
// view size into one geometry request, split so that a caller already holding the frame's
// FrameParams, as Glowbound::refreshGeometry does, need not read them from the store again.
SliceParamValues sliceParamValues(const ParamStore& params) {
    SliceParamValues v;
    // Option rows go through option(), which rounds and bounds: 1.6 gives element 2 if the row has
    // one.
    v.slices = params.option(row::Slices);
    v.screen = params.option(row::Screen);
    v.sliceFrom = params.value(row::SliceFrom);
    v.sliceTo = params.value(row::SliceTo);
    v.nameFilter = params.textCopy(row::NameFilter);
    v.gridColumns = params.value(row::GridColumns);
    v.gridRows = params.value(row::GridRows);
    v.gridGap = params.value(row::GridGap);
    return v;
}

StyleShapeValues styleShapeValues(const FrameParams& values) {
    StyleShapeValues v;
    v.size = values.size;
    v.thickness = values.thickness;
    v.inset = values.inset;
    v.cornerSize = values.cornerSize;
    v.effectHeight = values.effectHeight;
    v.detail = values.detail;
    v.energy = values.energy;
    v.audioReact = values.audioReact;
    v.glow = values.glow;
    v.glowSize = values.glowSize;
    v.brightness = values.brightness;
    // The switch becomes a number here: 1 when on, 0 when off.
    v.joinBorders = values.joinBorders ? 1.0f : 0.0f;
    v.cornerRadius = values.cornerRadius;
    return v;
}

GeometryRequest geometryRequestOf(const SliceParamValues& slices, const FrameParams& values,
                                  const FrameContext& frame) {
    // Only the viewport's width and height enter the request, not its origin.
    GeometryRequest request = makeGeometryRequest(slices, frame.viewport[2], frame.viewport[3]);
    // The style's constants size the band the geometry covers around each outline.
    const StyleInfo& style = kStyles[std::clamp(values.style, 0, kStyleCount - 1)];
    // The clamp above keeps the kStyles lookup in bounds: style -1 uses the first entry,
    // kStyleCount the last.
    applyStyleShape(request, style.reach, styleShapeValues(values));
    return request;
}

GeometryRequest geometryRequestFromParams(const ParamStore& params, const FrameContext& frame) {
    return geometryRequestOf(sliceParamValues(params), frameParamsOf(params), frame);
}

} // namespace fx
