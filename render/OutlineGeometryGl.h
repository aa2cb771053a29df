// The GL half of the outline geometry: its textures and instance buffers, their uploads, and the two draws.
#pragma once

#include "geometry/GeometryWorker.h"
#include "geometry/OutlineGeometry.h"
#include "render/GlInstanceBuffer.h"
#include "render/GlProgram.h"
#include "render/GlTexture.h"
#include "slices/SliceSet.h"

#include <memory>

namespace fx {

// Draws the tables (geometry/OutlineGeometry) that the geometry worker builds, and owns what the shaders read
// of them. This class only hands requests over, creates, uploads, binds and draws. GL objects live from
// initGl to releaseGl (render thread, host context current); the destructor never calls GL.
class OutlineGeometryGl {
public:
    explicit OutlineGeometryGl(GeometryWorker& worker = GeometryWorker::instance()) : build_(worker) {}

    // Creates the two instance buffers, the edge texture and the unit texture; forgets the keys so that the
    // next refresh runs every stage. False when any of them could not be made.
    bool initGl();

    // Releases every GL object and empties the primitive, unit and box lists.
    void releaseGl();

    // How long a refresh waits for the tables of a changed request (kWaitUntilBuilt, the default: until they
    // are built). A request not built in time is drawn on the first frame after its tables are ready;
    // meanwhile the frames draw the newest tables there are.
    void setBuildWait(GeometryWait wait) { wait_ = wait; }

    // The frame's refresh with the slice set the frame took (may be null): hands the request over to the
    // geometry worker, takes the newest tables ready and uploads the stages they changed. Nothing happens
    // without the edge texture or for an empty view. True when new tables were taken.
    bool refresh(const GeometryRequest& request, const SliceSetHandle& set);

    // One instanced quad per primitive with the program in use: binds the five textures (edge and unit
    // textures at the given units, grid, cell and list textures at 5, 6, 7) and sets their samplers,
    // "uFragOrg" and "uFragScale". Uploads the unit table first when it changed.
    void drawPrimitives(GlProgram& program, GLuint edgeUnit, GLuint unitTableUnit);

    // One instanced quad per outline box, grown by `grow` px, with the program in use.
    void drawBoxes(GlProgram& program, float grow, GLuint unitTableUnit);

    // px^2 covered by all primitive quads: what a frame of these outlines costs to draw.
    double quadArea() const { return tables().quadArea(); }

    // The CPU tables behind the GL objects: those drawn now (empty before the first).
    const OutlineGeometry& tables() const;
    void setCellGridOptions(const CellGridOptions& options) { build_.setCellGridOptions(options); }

    // GL objects, for the passes and for tests.
    const GlTexture& edgeTex() const { return edgeTex_; }
    const GlTexture& unitTex() const { return unitTex_; }
    const GlTexture& gridTex() const { return gridTex_; }
    const GlTexture& cellTex() const { return cellTex_; }
    const GlTexture& listTex() const { return listTex_; }
    const GlInstanceBuffer& primitiveInstanceBuffer() const { return primitiveBuffer_; }
    const GlInstanceBuffer& boxInstanceBuffer() const { return boxBuffer_; }
    bool unitTableNeedsUpload() const { return unitTableDirty_; }

private:
    void uploadEdgeTexture();
    bool uploadGridTextures();
    void uploadUnitTable(GLuint unit);

    GeometryBuild build_;
    GeometryWait wait_ = kWaitUntilBuilt;
    std::shared_ptr<const OutlineGeometry> drawn_; // the tables uploaded, null before the first

    GlInstanceBuffer primitiveBuffer_;
    GlInstanceBuffer boxBuffer_;
    GlTexture edgeTex_;
    GlTexture unitTex_;
    GlTexture gridTex_;
    GlTexture cellTex_;
    GlTexture listTex_;
    bool unitTableDirty_ = false;
    bool lastHadGrids_ = false; // the previous second stage gave some unit a cell grid
    bool gridUploadFailed_ =
        false; // a grid texture could not be made: the upload is tried again next refresh
};

} // namespace fx
