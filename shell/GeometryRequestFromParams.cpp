// Parameter values into the geometry request: every row the request depends on is read here and only here.
#include "shell/GeometryRequestFromParams.h"

#include "look/StyleTable.h"

namespace fx {

SliceParamValues sliceParamValues(const ParamStore& params) {
    SliceParamValues v;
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

StyleShapeValues styleShapeValues(const ParamStore& params) {
    StyleShapeValues v;
    v.size = params.value(row::Size);
    v.thickness = params.value(row::Thickness);
    v.inset = params.value(row::Inset);
    v.cornerSize = params.value(row::CornerSize);
    v.effectHeight = params.value(row::EffectHeight);
    v.detail = params.value(row::Detail);
    v.energy = params.value(row::Energy);
    v.audioReact = params.value(row::AudioReact);
    v.glow = params.value(row::Glow);
    v.glowSize = params.value(row::GlowSize);
    v.brightness = params.value(row::Brightness);
    v.joinBorders = params.value(row::JoinBorders);
    v.cornerRadius = params.value(row::CornerRadius);
    return v;
}

GeometryRequest geometryRequestFromParams(const ParamStore& params, const FrameContext& frame) {
    GeometryRequest request =
        makeGeometryRequest(sliceParamValues(params), frame.viewport[2], frame.viewport[3]);
    // The style's constants size the band the geometry covers around each outline.
    const StyleInfo& style = kStyles[params.option(row::Style)];
    applyStyleShape(request, style.reach, styleShapeValues(params));
    return request;
}

} // namespace fx
