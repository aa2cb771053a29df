// The outline geometry of one plugin instance, rebuilt lazily stage by stage when its inputs change.
#pragma once

#include "geometry/CellGrid.h"
#include "geometry/EdgeTables.h"
#include "geometry/EdgeTexture.h"
#include "geometry/GeometryRequest.h"
#include "geometry/OutlineLayout.h"
#include "geometry/Primitives.h"
#include "render/GlInstanceBuffer.h"
#include "render/GlProgram.h"
#include "render/GlTexture.h"
#include "slices/SliceSet.h"

#include <string>
#include <vector>

namespace fx {

enum GeometryStage : unsigned {
    kStageOutlines = 1,    // outlines, boxes, units, primitives
    kStageEdgeTables = 2,  // quads, neighbour lists, cell grids, instance records
    kStageEdgeTexture = 4, // pattern counts and texels
};

constexpr int kBoxInstanceFloats = 8; // per outline box: iCA, iHI

// Text keys: a stage reruns when its key changes.
std::string outlineKey(const GeometryRequest& request, int32_t setVersion);
std::string reachKey(float reachIn, float reachOut);
std::string patternKey(float period, int32_t countMode);

// Box instance records (centre, axis, half size, box index, unit index) for the centre marks.
std::vector<float> boxInstances(const std::vector<OutlineBox>& boxes, const std::vector<int32_t>& boxUnit);

// Every table is built on the CPU by refreshTables; the GL part only creates, uploads, binds and draws.
// GL objects live from initGl to releaseGl (render thread, host context current); the destructor never calls
// GL.
class OutlineGeometry {
public:
    // Creates the two instance buffers, the edge texture and the unit texture; forgets the keys so that the
    // next refresh runs every stage. False when any of them could not be made.
    bool initGl();

    // Releases every GL object and empties the primitive, unit and box lists.
    void releaseGl();

    // The frame's refresh: brings the tables up to date (see refreshTables) and uploads what a stage changed.
    // Nothing happens without the edge texture or for an empty view. True when any stage ran.
    bool refresh(const GeometryRequest& request, const SliceSetHandle& set);

    // The same with the slice loader's current set, taken once per call.
    bool refresh(const GeometryRequest& request);

    // One instanced quad per primitive with the program in use: binds the five textures (edge and unit
    // textures at the given units, grid, cell and list textures at 5, 6, 7) and sets their samplers,
    // "uFragOrg" and "uFragScale". Uploads the unit table first when it changed.
    void drawPrimitives(GlProgram& program, GLuint edgeUnit, GLuint unitTableUnit);

    // One instanced quad per outline box, grown by `grow` px, with the program in use.
    void drawBoxes(GlProgram& program, float grow, GLuint unitTableUnit);

    // Brings the tables up to date for this frame's request and slice set (may be null); gives the stages
    // that ran. Nothing runs for a view of zero or negative size.
    unsigned refreshTables(const GeometryRequest& request, const SliceSet* set);

    // Forgets the keys, so that the next refresh runs every stage.
    void resetKeys();

    // Cell grid threads; results do not depend on it.
    void setCellGridOptions(const CellGridOptions& options) { gridOptions_ = options; }

    const OutlineLayout& layout() const { return layout_; }
    const UnitTables& units() const { return units_; }
    const EdgeTables& edges() const { return edges_; }
    const EdgeTexture& edgeTexels() const { return texture_; }
    const std::vector<float>& boxInstanceData() const { return boxInstances_; }
    double quadArea() const { return edges_.quadArea; }
    int32_t viewWidth() const { return viewWidth_; }
    int32_t viewHeight() const { return viewHeight_; }
    const std::string& key(int stage) const { return keys_[stage]; }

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
    void uploadGridTextures();
    void uploadUnitTable(GLuint unit);

    std::string keys_[3];
    GeometryRequest lastRequest_;
    int32_t lastVersion_ = -1;
    bool haveLast_ = false;
    int32_t viewWidth_ = 0;
    int32_t viewHeight_ = 0;
    CellGridOptions gridOptions_;

    OutlineLayout layout_;
    UnitTables units_;
    EdgeTables edges_;
    EdgeTexture texture_;
    std::vector<float> boxInstances_;

    GlInstanceBuffer primitiveBuffer_;
    GlInstanceBuffer boxBuffer_;
    GlTexture edgeTex_;
    GlTexture unitTex_;
    GlTexture gridTex_;
    GlTexture cellTex_;
    GlTexture listTex_;
    bool unitTableDirty_ = false;
    bool lastHadGrids_ = false; // the previous second stage gave some unit a cell grid
};

} // namespace fx
