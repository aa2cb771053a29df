// The GL half of the outline geometry: its textures and instance buffers, their uploads, and the two draws.
#pragma once

#include "geometry/OutlineGeometry.h"
#include "render/GlInstanceBuffer.h"
#include "render/GlProgram.h"
#include "render/GlTexture.h"
#include "slices/SliceSet.h"

namespace fx {

// Owns the geometry's tables (geometry/OutlineGeometry) and what the shaders read of them. Every table is
// built on the CPU; this class only creates, uploads, binds and draws. GL objects live from initGl to
// releaseGl (render thread, host context current); the destructor never calls GL.
class OutlineGeometryGl {
public:
    // Creates the two instance buffers, the edge texture and the unit texture; forgets the keys so that the
    // next refresh runs every stage. False when any of them could not be made.
    bool initGl();

    // Releases every GL object and empties the primitive, unit and box lists.
    void releaseGl();

    // The frame's refresh with the slice set the frame took (may be null): brings the tables up to date and
    // uploads what a stage changed. Nothing happens without the edge texture or for an empty view. True
    // when any stage ran.
    bool refresh(const GeometryRequest& request, const SliceSetHandle& set);

    // One instanced quad per primitive with the program in use: binds the five textures (edge and unit
    // textures at the given units, grid, cell and list textures at 5, 6, 7) and sets their samplers,
    // "uFragOrg" and "uFragScale". Uploads the unit table first when it changed.
    void drawPrimitives(GlProgram& program, GLuint edgeUnit, GLuint unitTableUnit);

    // One instanced quad per outline box, grown by `grow` px, with the program in use.
    void drawBoxes(GlProgram& program, float grow, GLuint unitTableUnit);

    // px^2 covered by all primitive quads: what a frame of these outlines costs to draw.
    double quadArea() const { return tables_.quadArea(); }

    // The CPU tables behind the GL objects.
    const OutlineGeometry& tables() const { return tables_; }
    void setCellGridOptions(const CellGridOptions& options) { tables_.setCellGridOptions(options); }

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

    OutlineGeometry tables_;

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
