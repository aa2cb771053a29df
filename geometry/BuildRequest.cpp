// Plain parameter values for the geometry request.
#include "geometry/BuildRequest.h"

#include "shell/ParamRows.h"

namespace fx {

// Copies parameters out of the store into plain structs, so that geometry code can work without
// the store. The slice values depend on row order: with firstRow 20, the name filter is read from
// row 24 and the grid gap from row 27. Rows 28 and 29 are left to buildGeometryRequest.
SliceParamValues sliceParamValues(const ParamStore& params, int firstRow) {
    SliceParamValues v;
    v.slices = params.value(firstRow + 0);
    v.screen = params.value(firstRow + 1);
    v.sliceFrom = params.value(firstRow + 2);
    v.sliceTo = params.value(firstRow + 3);
    v.nameFilter = params.textCopy(firstRow + 4);
    v.gridColumns = params.value(firstRow + 5);
    v.gridRows = params.value(firstRow + 6);
    v.gridGap = params.value(firstRow + 7);
    return v;
}

// Uses fixed row constants, so moving the slice group's first row does not affect it.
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
    v.joinBorders = params.value(row::JoinBorders);
    v.cornerRadius = params.value(row::CornerRadius);
    return v;
}

} // namespace fx
