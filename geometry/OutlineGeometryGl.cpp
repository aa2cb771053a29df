// The thin GL part of the outline geometry: buffers and textures, their uploads, and the two draws.
#include "geometry/OutlineGeometry.h"

#include "render/GlDraw.h"

#include <algorithm>

namespace fx {
namespace {

// Mirrors the CPU tables into GL objects and draws them as instanced quads. A refresh first runs
// the table stages, then uses the returned stage bits to upload only what was rebuilt. The unit
// table is the exception: it is marked dirty and uploaded by whichever draw comes next. Creation
// has to come before the first refresh, which does nothing while there is no edge texture, and
// both creation and release forget the stage keys so that everything is built and uploaded again.
constexpr int kListWidth = 2048; // cell and list textures
// The grid, cell and list textures have fixed units, so the units a caller passes to the draws
// must not be 5, 6 or 7.
constexpr GLuint kGridUnit = 5;
constexpr GLuint kCellUnit = 6;
constexpr GLuint kListUnit = 7;

// glUniform1i writes to the program in use, so `program` must be current before either draw is
// called.
void setSampler(GlProgram& program, const char* name, GLuint unit) {
    glUniform1i(program.uniform(name), GLint(unit));
}

// Whole rows of `width` texels of `components` floats, padded with zeros.
std::vector<float> paddedRows(const std::vector<float>& data, int components, int32_t& rows) {
    const size_t texels = data.size() / size_t(components);
    // Rounds up to whole rows: 5000 texels give 3 rows, or 6144 texels. Empty data still gives one
    // row of zeros, so the texture has a valid size.
    rows = std::max<int32_t>(1, int32_t((texels + kListWidth - 1) / kListWidth));
    std::vector<float> out(size_t(rows) * kListWidth * size_t(components), 0.0f);
    std::copy(data.begin(), data.end(), out.begin());
    return out;
}

} // namespace

bool OutlineGeometry::initGl() {
    const bool buffers = primitiveBuffer_.create({4, 4, 4}, 1) && boxBuffer_.create({4, 4}, 1);
    // Only storage is allocated here, at full size; refreshes later write into it with
    // glTexSubImage2D, which cannot allocate.
    const bool edge = edgeTex_.create(kEdgeTexWidth, kEdgeTexHeight, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE,
                                      nullptr, GL_RGBA, GL_FLOAT);
    const bool unit =
        unitTex_.create(256, 4, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE, nullptr, GL_RGBA, GL_FLOAT);
    // New GL objects hold no data, so the stages must run again even if the tables in memory are
    // current.
    resetKeys();
    unitTableDirty_ = true;
    lastHadGrids_ = false;
    return buffers && edge && unit;
}

void OutlineGeometry::releaseGl() {
    primitiveBuffer_.release();
    boxBuffer_.release();
    for (GlTexture* t : {&edgeTex_, &unitTex_, &gridTex_, &cellTex_, &listTex_}) {
        t->release();
    }
    // Both draws return early on empty lists, so nothing is drawn from released objects.
    units_.primitives.clear();
    units_.units.clear();
    units_.unitRecords.clear();
    layout_.boxes.clear();
    boxInstances_.clear();
    resetKeys();
}

bool OutlineGeometry::refresh(const GeometryRequest& request, const SliceSetHandle& set) {
    if (edgeTex_.id() == 0) {
        return false;
    }
    const unsigned ran = refreshTables(request, set.get());
    if (ran & kStageOutlines) {
        // The texture unit for this table is known only when drawing, so its upload waits until
        // then.
        unitTableDirty_ = true;
        boxBuffer_.upload(boxInstances_.data(), int32_t(layout_.boxes.size()));
    }
    if (ran & kStageEdgeTables) {
        primitiveBuffer_.upload(edges_.instances.data(), int32_t(units_.primitives.size()));
        uploadGridTextures();
    }
    if (ran & kStageEdgeTexture) {
        uploadEdgeTexture();
    }
    return ran != 0;
}

void OutlineGeometry::uploadEdgeTexture() {
    glBindTexture(GL_TEXTURE_2D, edgeTex_.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Only the rows in use are sent; rows beyond them keep what an earlier upload left there.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kEdgeTexWidth, texture_.rows, GL_RGBA, GL_FLOAT,
                    texture_.texels.data());
    // Pixel store state outlives this call, so the GL default of 4 is put back.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void OutlineGeometry::uploadGridTextures() {
    const bool hasGrids = edges_.gridUnits > 0;
    // Without grids now or before, the textures still hold the empty state.
    if (gridTex_.id() != 0 && !hasGrids && !lastHadGrids_) {
        return;
    }
    // Remembering the last state gives one more upload when the last grid disappears, which
    // replaces the old grids; refreshes after that return early.
    lastHadGrids_ = hasGrids;
    // GL reads the whole image from this pointer, so the table must hold 256 * 8 * 4 = 8192
    // floats.
    gridTex_.create(256, 8, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE, edges_.gridTable.data(), GL_RGBA,
                    GL_FLOAT);
    int32_t rows = 0;
    const std::vector<float> cells = paddedRows(edges_.cells, 2, rows);
    cellTex_.create(kListWidth, rows, GL_RG32F, GL_NEAREST, GL_CLAMP_TO_EDGE, cells.data(), GL_RG, GL_FLOAT);
    const std::vector<float> list = paddedRows(edges_.list, 1, rows);
    listTex_.create(kListWidth, rows, GL_R32F, GL_NEAREST, GL_CLAMP_TO_EDGE, list.data(), GL_RED, GL_FLOAT);
}

void OutlineGeometry::uploadUnitTable(GLuint unit) {
    if (!unitTableDirty_) {
        return;
    }
    std::vector<float> table = units_.unitTable;
    // Pads a copy to the full unit count, so entries without a unit read as zero.
    table.resize(size_t(kMaxUnits) * 4, 0.0f);
    glActiveTexture(GL_TEXTURE0 + unit);
    unitTex_.update(table.data(), GL_RGBA, GL_FLOAT);
    unitTableDirty_ = false;
}

void OutlineGeometry::drawPrimitives(GlProgram& program, GLuint edgeUnit, GLuint unitTableUnit) {
    if (units_.primitives.empty() || primitiveBuffer_.count() <= 0) {
        return;
    }
    // Comes before the binds because it changes the active texture unit.
    uploadUnitTable(unitTableUnit);
    bindTexture(edgeUnit, edgeTex_.id());
    bindTexture(unitTableUnit, unitTex_.id());
    setSampler(program, "uEdgeTex", edgeUnit);
    setSampler(program, "uUnitTex", unitTableUnit);
    bindTexture(kGridUnit, gridTex_.id());
    bindTexture(kCellUnit, cellTex_.id());
    bindTexture(kListUnit, listTex_.id());
    setSampler(program, "uGridTex", kGridUnit);
    setSampler(program, "uCellTex", kCellUnit);
    setSampler(program, "uListTex", kListUnit);
    // A pixel's position in view px, also when the pass renders into a smaller target.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glUniform2f(program.uniform("uFragOrg"), float(viewport[0]), float(viewport[1]));
    // With a view 1920 wide and a viewport 960 wide the scale is 2, so a pixel 480 from the
    // viewport's left edge lies at 960 in the view. Unknown or zero sizes give 1 and avoid a
    // division by zero.
    const float sx = viewWidth_ > 0 && viewport[2] > 0 && viewWidth_ != viewport[2]
                         ? float(viewWidth_) / float(viewport[2])
                         : 1.0f;
    const float sy = viewHeight_ > 0 && viewport[3] > 0 && viewHeight_ != viewport[3]
                         ? float(viewHeight_) / float(viewport[3])
                         : 1.0f;
    glUniform2f(program.uniform("uFragScale"), sx, sy);
    glBindVertexArray(primitiveBuffer_.vertexArray());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, primitiveBuffer_.count());
    glBindVertexArray(0);
}

// Needs first-stage results only, so no edge or grid textures are bound.
void OutlineGeometry::drawBoxes(GlProgram& program, float grow, GLuint unitTableUnit) {
    if (layout_.boxes.empty() || boxBuffer_.count() <= 0) {
        return;
    }
    uploadUnitTable(unitTableUnit);
    bindTexture(unitTableUnit, unitTex_.id());
    setSampler(program, "uUnitTex", unitTableUnit);
    glUniform1f(program.uniform("uGrow"), grow);
    glBindVertexArray(boxBuffer_.vertexArray());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, boxBuffer_.count());
    glBindVertexArray(0);
}

} // namespace fx
