// One frame's drawing, pass by pass, from its plan.
#include "render/FrameRenderer.h"

#include "render/CompositeProgram.h"
#include "render/GlDraw.h"
#include "render/MarksPass.h"

namespace fx {

bool FrameRenderer::initGl(GlProgram& composite, GLuint fullscreenVao, std::string* log) {
    composite_ = &composite;
    fullscreenVao_ = fullscreenVao;
    return geometry_.initGl() && framePrograms_.build(log) && buildMarksProgram(marksProgram_, log) &&
           buildResampleProgram(resampleProgram_, log);
}

void FrameRenderer::releaseGl() {
    geometry_.releaseGl();
    framePrograms_.release();
    marksProgram_.release();
    resampleProgram_.release();
    smallLayer_.release();
    composite_ = nullptr;
    fullscreenVao_ = 0;
}

void FrameRenderer::draw(const FramePlan& plan, const FrameContext& frame, bool waitForPrograms) {
    drawSourceLayer(plan, frame);
    if (!plan.frameShown) {
        return;
    }
    const FrameDrawPrograms programs =
        framePrograms_.forFrame(plan.styleIndex, geometry_.tables().queryFeatures(), waitForPrograms);
    const bool ownProgram = programs.whole != &framePrograms_.everyStyle();
    const LayerScale layer = beginFrameLayer(frame, ownProgram ? plan.ownFillCost : plan.fillCost);
    enablePremultipliedBlending();
    FrameUniforms frameUniforms = plan.frame;
    frameUniforms.aa = layer.aa;
    drawFramePass(programs, geometry_, frameUniforms);
    if (plan.markKind > 0 && !geometry_.tables().layout().boxes.empty()) {
        MarkUniforms marks = plan.marks;
        marks.aa = layer.aa;
        drawMarksPass(marksProgram_, geometry_, marks);
    }
    endFrameLayer(frame, layer);
    disableBlending();
}

// Source layer: the input at "Source Mix", or transparent under "Frame Only" or without an input.
void FrameRenderer::drawSourceLayer(const FramePlan& plan, const FrameContext& frame) {
    disableBlending();
    if (!plan.sourceShown) {
        clearTransparent();
        return;
    }
    if (composite_ != nullptr && composite_->built()) {
        drawComposite(*composite_, fullscreenVao_, frame.inputTexture, frame.maxUV, plan.sourceMix);
    }
}

// The frame layer: the output itself, or under heavy load a reduced layer.
LayerScale FrameRenderer::beginFrameLayer(const FrameContext& frame, double fillCost) {
    const double cost = fillCost * geometry_.quadArea();
    LayerScale layer = chooseLayerScale(cost, frame.viewport[2], frame.viewport[3]);
    if (smallLayer_.begin(layer)) {
        return layer;
    }
    if (layer.small) {
        bindOutput(frame.hostFbo, frame.viewport); // the layer could not be made: draw at full size
    }
    layer = LayerScale{false, frame.viewport[2], frame.viewport[3], 1.0f};
    smallLayer_.noteFullSizeFrame();
    return layer;
}

// A reduced layer is resampled onto the host's output with the layer blending still on.
void FrameRenderer::endFrameLayer(const FrameContext& frame, const LayerScale& layer) {
    if (!layer.small) {
        return;
    }
    bindOutput(frame.hostFbo, frame.viewport);
    resampleOnto(resampleProgram_, fullscreenVao_, smallLayer_.target());
}

} // namespace fx
