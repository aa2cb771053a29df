// The frame's GL side: every program a frame draws with, the reduced frame layer and the outline geometry's
// GL objects, and the one place that orders GL state (blending, outputs, clearing) while a frame is drawn.
#pragma once

#include <string>

#include "look/FrameContext.h"
#include "look/FramePlan.h"
#include "render/Composition.h"
#include "render/FramePass.h"
#include "render/GlProgram.h"
#include "render/OutlineGeometryGl.h"

namespace fx {

// GL objects live from initGl to releaseGl (render thread, host context current); the destructor never calls
// GL.
class FrameRenderer {
public:
    // Makes the geometry's GL objects and builds the frame, marks and resample programs. The composite
    // program and the attribute-less vertex array are the plugin's, lent for the source layer and the
    // resample until releaseGl. False, with the driver's messages in `log`, when anything could not be made.
    bool initGl(GlProgram& composite, GLuint fullscreenVao, std::string* log);
    void releaseGl();

    // The outline geometry's GL objects: the shell brings them up to date before each draw.
    OutlineGeometryGl& geometry() { return geometry_; }

    // Draws one frame into the host's output (bound, with its viewport) as the plan says: the source layer,
    // then the frames and the centre marks over it, through a reduced layer when the load is heavy. With
    // `waitForPrograms` (a host that renders offline) a style's own program is built and waited for. Leaves
    // blending off.
    void draw(const FramePlan& plan, const FrameContext& frame, bool waitForPrograms);

private:
    void drawSourceLayer(const FramePlan& plan, const FrameContext& frame);
    LayerScale beginFrameLayer(const FrameContext& frame, double fillCost);
    void endFrameLayer(const FrameContext& frame, const LayerScale& layer);

    FramePrograms framePrograms_;    // the neon frames
    GlProgram marksProgram_;         // the centre marks
    GlProgram resampleProgram_;      // a reduced frame layer back to full size
    ReducedLayer smallLayer_;        // the reduced frame layer, only while the load is heavy
    OutlineGeometryGl geometry_;     // outlines of the selected slices, as the shell hands them over
    GlProgram* composite_ = nullptr; // the plugin's: the source layer
    GLuint fullscreenVao_ = 0;       // the plugin's attribute-less vertex array
};

} // namespace fx
