// The heavy-load guard's choice of the frame layer's size.
#include "look/FrameUniforms.h"

#include <algorithm>
#include <cmath>

namespace fx {
namespace {

// Weighted pixels a frame may fill at full size.
constexpr double kCostBudget = 20000000.0;
// Above this scale the saving is not worth the blur.
constexpr double kFullSizeAbove = 0.9;
// Below this scale thin tubes would fall apart.
constexpr double kSmallestScale = 0.4;
// Scales move in twentieths, so the layer is not reallocated for every small change of load.
constexpr double kScaleSteps = 20.0;

int32_t scaled(int32_t size, double scale) {
    const double v = std::floor(double(size) * scale + 0.5);
    return std::max<int32_t>(1, static_cast<int32_t>(v));
}

} // namespace

LayerScale chooseLayerScale(double cost, int32_t viewWidth, int32_t viewHeight) {
    LayerScale layer;
    layer.width = viewWidth;
    layer.height = viewHeight;
    if (!(cost > kCostBudget) || viewWidth < 1 || viewHeight < 1) {
        return layer;
    }
    double s = std::sqrt(kCostBudget / cost);
    if (s > kFullSizeAbove) {
        return layer;
    }
    s = s > kSmallestScale ? std::floor(kScaleSteps * s) / kScaleSteps : kSmallestScale;
    layer.small = true;
    layer.width = scaled(viewWidth, s);
    layer.height = scaled(viewHeight, s);
    layer.aa = static_cast<float>(viewWidth) / static_cast<float>(layer.width);
    return layer;
}

} // namespace fx
