// What the drawn outlines depend on in one frame, and how the slice parameters turn into it.
#pragma once

#include <cstdint>
#include <string>

#include "look/StyleTable.h"

namespace fx {

enum class OutlineSource : int32_t { AdvancedOutput = 0, Grid = 1, FullFrame = 2 };

// A plain value rebuilt every frame; the geometry compares it with the last one to decide what to rebuild.
struct GeometryRequest {
    int32_t source = 0;     // an OutlineSource
    int32_t screen = 0;     // 0 = every screen, k = the k-th screen only
    int32_t sliceFrom = 0;  // first drawn position among the matching slices (0 and 1 both mean the first)
    int32_t sliceTo = 0;    // last drawn position; 0 or less = no limit
    std::string nameFilter; // name fragments separated by "," or ";"
    int32_t gridColumns = 4;
    int32_t gridRows = 2;
    float gridGap = 0.0f; // px
    int32_t joinMode = 0; // 0 = one unit per outline, 2 = touching outlines merge
    float cornerRadius = 0.0f;
    float period = 10.0f;  // pattern period, px
    float reachInside = 0.0f;
    float reachOutside = 0.0f;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
};

bool operator==(const GeometryRequest& a, const GeometryRequest& b);
inline bool operator!=(const GeometryRequest& a, const GeometryRequest& b) {
    return !(a == b);
}

// The "Slices" group as plain parameter values: options as their element (look/ParamRounding), the others in
// parameter units.
struct SliceParamValues {
    int32_t slices = 0; // an OutlineSource
    int32_t screen = 0;
    float sliceFrom = 0.0f;
    float sliceTo = 0.0f;
    std::string nameFilter;
    float gridColumns = 4.0f;
    float gridRows = 2.0f;
    float gridGap = 0.0f;
};

// Fills the slice and view fields of a request; the frame pass sets the join, radius, period and reaches.
GeometryRequest makeGeometryRequest(const SliceParamValues& values, int32_t viewWidth, int32_t viewHeight);

// Removes every leading and trailing byte of value 32 or below.
std::string trimBlanks(const std::string& text);

// The shape and output parameters that decide the period and the reaches.
struct StyleShapeValues {
    float size = 10.0f;
    float thickness = 1.0f;
    float inset = 6.0f;
    float cornerSize = 60.0f;
    float effectHeight = 80.0f;
    float detail = 1.0f;
    float energy = 1.0f;
    float audioReact = 0.0f;
    float glow = 1.0f;
    float glowSize = 10.0f;
    float brightness = 1.0f;
    float joinBorders = 0.0f;
    float cornerRadius = 0.0f;
};

// Sets joinMode, cornerRadius, period and the two reaches as the frame pass does.
void applyStyleShape(GeometryRequest& request, const StyleReachFactors& factors,
                     const StyleShapeValues& values);

} // namespace fx
