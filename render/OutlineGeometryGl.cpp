// The GL half of the outline geometry: buffers and textures, their uploads, and the two draws.
#include "render/OutlineGeometryGl.h"

#include "render/GlDraw.h"

#include <algorithm>

namespace fx {
namespace {

constexpr int kListWidth = 2048;   // cell and list textures: texels per row
constexpr int kUnitTexWidth = 256; // one texel per unit: 256 x 4 for 1024 units
constexpr int kGridTexWidth = 256; // two texels per unit: 256 x 8
constexpr int kGridTexHeight = 8;
// The grid, cell and list textures take units 5 to 7, clear of the ones the passes pick for themselves.
constexpr GLuint kGridUnit = 5;
constexpr GLuint kCellUnit = 6;
constexpr GLuint kListUnit = 7;

void setSampler(GlProgram& program, const char* name, GLuint unit) {
    glUniform1i(program.uniform(name), GLint(unit));
}

// A texture of whole rows of kListWidth texels of `components` floats holding `data`, zeros after it. The whole
// rows go up straight from the table; only the last, partial row is copied to be padded.
bool createRowTexture(GlTexture& texture, const std::vector<float>& data, int components, GLenum internalFormat,
                      GLenum pixelFormat) {
    const size_t rowFloats = size_t(kListWidth) * size_t(components);
    const size_t wholeRows = data.size() / rowFloats;
    const size_t rest = data.size() - wholeRows * rowFloats;
    const int32_t rows = std::max<int32_t>(1, int32_t(wholeRows + (rest > 0 ? 1 : 0)));
    if (!texture.create(kListWidth, rows, internalFormat, GL_NEAREST, GL_CLAMP_TO_EDGE, nullptr, pixelFormat,
                        GL_FLOAT)) {
        return false;
    }
    std::vector<float> last(rowFloats, 0.0f);
    std::copy(data.begin() + long(wholeRows * rowFloats), data.end(), last.begin());
    glBindTexture(GL_TEXTURE_2D, texture.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (wholeRows > 0) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kListWidth, GLsizei(wholeRows), pixelFormat, GL_FLOAT,
                        data.data());
    }
    if (rest > 0 || wholeRows == 0) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, GLint(wholeRows), kListWidth, 1, pixelFormat, GL_FLOAT,
                        last.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

} // namespace

bool OutlineGeometryGl::initGl() {
    const bool buffers = primitiveBuffer_.create({4, 4, 4}, 1) && boxBuffer_.create({4, 4}, 1);
    const bool edge = edgeTex_.create(kEdgeTexWidth, kEdgeTexHeight, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE,
                                      nullptr, GL_RGBA, GL_FLOAT);
    const bool unit = unitTex_.create(kUnitTexWidth, kMaxUnits / kUnitTexWidth, GL_RGBA32F, GL_NEAREST,
                                      GL_CLAMP_TO_EDGE, nullptr, GL_RGBA, GL_FLOAT);
    drawn_.reset(); // the next refresh uploads every stage into the new objects
    unitTableDirty_ = true;
    lastHadGrids_ = false;
    gridUploadFailed_ = false;
    return buffers && edge && unit;
}

void OutlineGeometryGl::releaseGl() {
    primitiveBuffer_.release();
    boxBuffer_.release();
    for (GlTexture* t : {&edgeTex_, &unitTex_, &gridTex_, &cellTex_, &listTex_}) {
        t->release();
    }
    drawn_.reset();
}

const OutlineGeometry& OutlineGeometryGl::tables() const {
    static const OutlineGeometry empty;
    return drawn_ ? *drawn_ : empty;
}

bool OutlineGeometryGl::refresh(const GeometryRequest& request, const SliceSetHandle& set) {
    if (edgeTex_.id() == 0) {
        return false;
    }
    if (request.viewWidth <= 0 || request.viewHeight <= 0) {
        return false;
    }
    std::shared_ptr<const OutlineGeometry> ready = build_.update(request, set, wait_);
    const unsigned ran = ready ? ready->stagesChangedSince(drawn_.get()) : 0u;
    if (ready != drawn_ && ready) {
        drawn_ = std::move(ready);
    }
    const OutlineGeometry& tables = this->tables();
    if (ran & kStageOutlines) {
        unitTableDirty_ = true;
        boxBuffer_.upload(tables.boxInstanceData().data(), int32_t(tables.layout().boxes.size()));
    }
    if (ran & kStageEdgeTables) {
        primitiveBuffer_.upload(tables.edges().instances.data(), int32_t(tables.units().primitives.size()));
    }
    if ((ran & kStageEdgeTables) || gridUploadFailed_) {
        gridUploadFailed_ = !uploadGridTextures();
    }
    if (ran & kStageEdgeTexture) {
        uploadEdgeTexture();
    }
    return ran != 0;
}

void OutlineGeometryGl::uploadEdgeTexture() {
    const EdgeTexture& texture = tables().edgeTexels();
    glBindTexture(GL_TEXTURE_2D, edgeTex_.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kEdgeTexWidth, texture.rows, GL_RGBA, GL_FLOAT,
                    texture.texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// False when a texture could not be made (it is then empty and binds as none).
bool OutlineGeometryGl::uploadGridTextures() {
    const EdgeTables& edges = tables().edges();
    const bool hasGrids = edges.gridUnits > 0;
    // Without grids now or before, the textures still hold the empty state.
    const bool made = gridTex_.id() != 0 && cellTex_.id() != 0 && listTex_.id() != 0;
    if (made && !hasGrids && !lastHadGrids_) {
        return true;
    }
    lastHadGrids_ = hasGrids;
    const bool grid = gridTex_.create(kGridTexWidth, kGridTexHeight, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE,
                                      edges.gridTable.data(), GL_RGBA, GL_FLOAT);
    const bool cell = createRowTexture(cellTex_, edges.cells, 2, GL_RG32F, GL_RG);
    const bool listed = createRowTexture(listTex_, edges.list, 1, GL_R32F, GL_RED);
    return grid && cell && listed;
}

void OutlineGeometryGl::uploadUnitTable(GLuint unit) {
    if (!unitTableDirty_) {
        return;
    }
    std::vector<float> table = tables().units().unitTable;
    table.resize(size_t(kMaxUnits) * 4, 0.0f);
    glActiveTexture(GL_TEXTURE0 + unit);
    unitTex_.update(table.data(), GL_RGBA, GL_FLOAT);
    unitTableDirty_ = false;
}

void OutlineGeometryGl::drawPrimitives(GlProgram& program, GLuint edgeUnit, GLuint unitTableUnit) {
    if (tables().units().primitives.empty() || primitiveBuffer_.count() <= 0) {
        return;
    }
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
    const int32_t viewWidth = tables().viewWidth();
    const int32_t viewHeight = tables().viewHeight();
    glUniform2f(program.uniform("uFragOrg"), float(viewport[0]), float(viewport[1]));
    const float sx = viewWidth > 0 && viewport[2] > 0 && viewWidth != viewport[2]
                         ? float(viewWidth) / float(viewport[2])
                         : 1.0f;
    const float sy = viewHeight > 0 && viewport[3] > 0 && viewHeight != viewport[3]
                         ? float(viewHeight) / float(viewport[3])
                         : 1.0f;
    glUniform2f(program.uniform("uFragScale"), sx, sy);
    glBindVertexArray(primitiveBuffer_.vertexArray());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, primitiveBuffer_.count());
    glBindVertexArray(0);
}

void OutlineGeometryGl::drawBoxes(GlProgram& program, float grow, GLuint unitTableUnit) {
    if (tables().layout().boxes.empty() || boxBuffer_.count() <= 0) {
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
