// The GL half of the outline geometry: its textures and instance buffers, their uploads, and the two draws.
#pragma once

#include "geometry/OutlineGeometry.h"
#include "render/GlInstanceBuffer.h"
#include "render/GlProgram.h"
#include "render/GlTexture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fx {

// Draws the tables (geometry/OutlineGeometry) it is handed, and owns what the shaders read of them. This
// class only creates, uploads, binds and draws; the shell hands the requests to the geometry worker
// (shell/GeometryFeed). GL objects live from initGl to releaseGl (render thread, host context current); the
// destructor never calls GL.
//
// Hosts draw one instance into several targets every frame (the output and a smaller preview, a thumbnail),
// each at its own size. The geometry depends on the view size, so an instance keeps the geometry of each of
// its recent view sizes apart: its own tables and its own GL objects. A frame binds the objects of its size
// and uploads nothing when its tables did not change.
class OutlineGeometryGl {
public:
    // View sizes kept at once; the one drawn least recently makes room for a new size (its GL objects are
    // reused). Each holds a 2 MB edge texture, besides the tables of its slices.
    static constexpr int kKeptViews = 4;

    OutlineGeometryGl();
    ~OutlineGeometryGl();

    // Creates the buffers and textures of a first view size; forgets what was uploaded, so that the next
    // show uploads every stage. False when any of them could not be made.
    bool initGl();

    // Releases every GL object; the tables drawn are empty afterwards.
    void releaseGl();

    // The frame's target size and the newest tables built for it (null while there are none): takes them
    // for that size and uploads the stages they changed. Nothing happens without initGl or for an empty
    // view. True when new tables were taken.
    //
    // What the frame then draws: the newest tables built for its own view size. A size that has none yet (a
    // target just made or resized, while its first build runs past the budget) draws the tables of the size
    // drawn most recently, placed with the view they were built for and scaled to the target: the picture
    // that size shows, resized. Tables are never placed with another view than their own.
    bool show(int32_t width, int32_t height, std::shared_ptr<const OutlineGeometry> tables);

    // One instanced quad per primitive with the program in use: binds the five textures (edge and unit
    // textures at the given units, grid, cell and list textures at 5, 6, 7) and sets their samplers, "uView"
    // (the view the tables were built for), "uFragOrg" and "uFragScale". Uploads the unit table first when it
    // changed.
    void drawPrimitives(GlProgram& program, GLuint edgeUnit, GLuint unitTableUnit);

    // The same quads with two programs, each set up as drawPrimitives sets up its one: the straight
    // sections' quads with `straight`, the corner arcs' with `arcs`; unit by unit in the order of the units,
    // each unit's straight sections before its arcs. Within a unit every pixel has one owner, so the order of
    // a unit's quads does not change the picture; the units blend in the same order as in one draw. Tables
    // without arcs draw every quad with `straight`. Leaves one of the two in use.
    void drawPrimitivesByKind(GlProgram& straight, GlProgram& arcs, GLuint edgeUnit, GLuint unitTableUnit);

    // Draws drawPrimitivesByKind makes for the tables drawn now (runs of one kind; 0 without tables).
    int kindDraws() const;

    // One instanced quad per outline box, grown by `grow` px, with the program in use; sets "uView" as
    // drawPrimitives does.
    void drawBoxes(GlProgram& program, float grow, GLuint unitTableUnit);

    // Table px per target px of the tables drawn: 1 for the target's own tables, else the larger of the two
    // axes' ratios. Px measured per fragment ("uAA") scale by it.
    float drawScale() const;

    // px^2 of the target covered by all primitive quads: what a frame of these outlines costs to draw.
    double quadArea() const;

    // The CPU tables behind the GL objects: those drawn now (empty before the first).
    const OutlineGeometry& tables() const;

    // View sizes kept now.
    int keptViews() const { return int(views_.size()); }

    // GL objects of the tables drawn now (of the first view size before any show), for the passes and for
    // tests.
    const GlTexture& edgeTex() const;
    const GlTexture& unitTex() const;
    const GlTexture& gridTex() const;
    const GlTexture& cellTex() const;
    const GlTexture& listTex() const;
    const GlInstanceBuffer& primitiveInstanceBuffer() const;
    const GlInstanceBuffer& boxInstanceBuffer() const;
    bool unitTableNeedsUpload() const;

    OutlineGeometryGl(const OutlineGeometryGl&) = delete;
    OutlineGeometryGl& operator=(const OutlineGeometryGl&) = delete;

private:
    struct View; // one view size: its tables and their GL objects

    // The entry of this view size: kept, or made (or taken over from the size drawn least recently). Null
    // when no GL objects could be made for it.
    View* viewOf(int32_t width, int32_t height);
    const View* shown() const;
    // Places the drawn tables: "uView" and, for the primitives, "uFragOrg" and "uFragScale".
    void setPlacement(GlProgram& program, bool fragment) const;
    // Binds the textures drawPrimitives reads and sets the program's samplers and placement (in use).
    void bindPrimitiveInputs(View& view, GlProgram& program, GLuint edgeUnit, GLuint unitTableUnit);

    std::vector<std::unique_ptr<View>> views_;
    View* drawn_ = nullptr; // the entry whose tables this frame draws; null before the first show
    int32_t targetWidth_ = 0;
    int32_t targetHeight_ = 0;
    uint64_t uses_ = 0; // frames shown so far: the order in which the sizes were last drawn
    bool glReady_ = false;
};

} // namespace fx
