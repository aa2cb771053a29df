// The GL half of the outline geometry: buffers and textures, their uploads, and the two draws.
#include "render/OutlineGeometryGl.h"

#include "render/GlDraw.h"

#include <algorithm>

namespace fx {
namespace {

// Keeps a small set of views, one per target size, each with its own buffers, textures and the
// tables last uploaded to them. After initGl, show picks or makes the view of a size, uploads the
// stages that changed and sets drawn_, which the draws and the placement then read. The unit table
// is the exception: show marks it dirty and the next draw uploads it. When a size has no tables
// yet, drawn_ may be another size's view, so positions are scaled from the tables' size to the
// target's.
constexpr int kListWidth = 2048;   // cell and list textures: texels per row
constexpr int kUnitTexWidth = 256; // one texel per unit: 256 x 4 for 1024 units
constexpr int kGridTexWidth = 256; // two texels per unit: 256 x 8
constexpr int kGridTexHeight = 8;
// The grid, cell and list textures take units 5 to 7, clear of the ones the passes pick for themselves.
constexpr GLuint kGridUnit = 5;
constexpr GLuint kCellUnit = 6;
constexpr GLuint kListUnit = 7;

// glUniform1i writes to the program in use, so the caller must have made `program` current.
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
    // For two components a row is 4096 floats: 5000 floats give one whole row, a rest of 904 and
    // so 2 rows. Empty data still gives one row, as a texture cannot have height 0.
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
    // Empty data comes here too and uploads one row of zeros; the texture was made without pixels,
    // so its texels are undefined until written.
    if (rest > 0 || wholeRows == 0) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, GLint(wholeRows), kListWidth, 1, pixelFormat, GL_FLOAT,
                        last.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

} // namespace

// Everything kept for one target size. A view can be handed to another size: its GL objects are
// then reused, while forgetUploads drops what was known of their contents.
struct OutlineGeometryGl::View {
    int32_t width = 0; // 0: not given to a size yet
    int32_t height = 0;
    std::shared_ptr<const OutlineGeometry> tables; // the tables uploaded, null before the first
    // Value of uses_ at this view's latest show; higher is more recent, and 0 means it was never
    // shown.
    uint64_t lastUse = 0;

    GlInstanceBuffer primitiveBuffer;
    GlInstanceBuffer boxBuffer;
    GlTexture edgeTex;
    GlTexture unitTex;
    GlTexture gridTex;
    GlTexture cellTex;
    GlTexture listTex;
    // Where the tables hold corner arcs, the kind buffer holds the instance records of each unit's straight
    // sections, then its arcs, the units in order: runs of one kind, each drawn with its kind's program.
    GlInstanceBuffer kindBuffer;
    // A range of instances in kindBuffer, counted in whole records rather than floats.
    struct KindRun {
        int32_t first = 0;
        int32_t count = 0;
        bool arcs = false;
    };
    std::vector<KindRun> runs;
    std::vector<float> ordered; // the instance records in that order, while they are uploaded
    // Set when the outlines change, cleared by the draw that uploads the table; it stays set while
    // nothing is drawn.
    bool unitTableDirty = true;
    bool lastHadGrids = false;     // the previous second stage gave some unit a cell grid
    bool gridUploadFailed = false; // a grid texture could not be made: uploaded again at the next show

    // The buffers, the edge texture and the unit texture; the grid textures come with the first upload.
    bool makeGl() {
        const bool buffers = primitiveBuffer.create({4, 4, 4, 4}, 1) && kindBuffer.create({4, 4, 4, 4}, 1) &&
                             boxBuffer.create({4, 4}, 1);
        const bool edge = edgeTex.create(kEdgeTexWidth, kEdgeTexHeight, GL_RGBA32F, GL_NEAREST,
                                         GL_CLAMP_TO_EDGE, nullptr, GL_RGBA, GL_FLOAT);
        const bool unit = unitTex.create(kUnitTexWidth, kMaxUnits / kUnitTexWidth, GL_RGBA32F, GL_NEAREST,
                                         GL_CLAMP_TO_EDGE, nullptr, GL_RGBA, GL_FLOAT);
        // The new objects hold none of the tables, so any record of earlier uploads must go.
        forgetUploads();
        return buffers && edge && unit;
    }
    bool hasGl() const { return edgeTex.id() != 0; }
    // Width, height and lastUse survive, so the view still belongs to its size and viewOf can make
    // its GL objects again.
    void releaseGl() {
        primitiveBuffer.release();
        kindBuffer.release();
        boxBuffer.release();
        for (GlTexture* t : {&edgeTex, &unitTex, &gridTex, &cellTex, &listTex}) {
            t->release();
        }
        forgetUploads();
    }
    // The next show uploads every stage.
    void forgetUploads() {
        // With no tables to compare against, the next show treats the view as one that has had
        // nothing uploaded.
        tables.reset();
        runs.clear();
        unitTableDirty = true;
        lastHadGrids = false;
        gridUploadFailed = false;
    }

    void upload(unsigned ran);
    void uploadPrimitives();
    void uploadEdgeTexture();
    bool uploadGridTextures();
    void uploadUnitTable(GLuint unit);
};

OutlineGeometryGl::OutlineGeometryGl() = default;
OutlineGeometryGl::~OutlineGeometryGl() = default;

bool OutlineGeometryGl::initGl() {
    glReady_ = true;
    drawn_ = nullptr;
    if (views_.empty()) {
        views_.push_back(std::make_unique<View>());
    }
    bool made = true;
    for (std::unique_ptr<View>& view : views_) {
        // makeGl stands first in the condition so that one view's failure does not keep the
        // remaining views from being made.
        made = view->makeGl() && made;
    }
    return made;
}

void OutlineGeometryGl::releaseGl() {
    for (std::unique_ptr<View>& view : views_) {
        view->releaseGl();
    }
    // drawn_ points into views_; with it null the draws return at once, and show refuses until
    // initGl runs again.
    drawn_ = nullptr;
    glReady_ = false;
}

// Looks for a view in this order: the one already of this size, one not given to a size, a new one
// while fewer than kKeptViews exist, and last the least recently shown. A size match returns early
// and keeps its uploads; the other ways end in forgetUploads. Null means the GL objects could not
// be made.
OutlineGeometryGl::View* OutlineGeometryGl::viewOf(int32_t width, int32_t height) {
    View* free = nullptr;
    View* oldest = nullptr;
    for (std::unique_ptr<View>& view : views_) {
        if (view->width == width && view->height == height) {
            return view->hasGl() || view->makeGl() ? view.get() : nullptr;
        }
        if (view->width == 0 && !free) {
            free = view.get();
        }
        if (!oldest || view->lastUse < oldest->lastUse) {
            oldest = view.get();
        }
    }
    View* view = free;
    if (!view && views_.size() < size_t(kKeptViews)) {
        auto made = std::make_unique<View>();
        if (made->makeGl()) {
            views_.push_back(std::move(made));
            view = views_.back().get();
        } else {
            // Deletes whatever part was made before the view is destroyed, because the GL
            // wrappers' destructors delete nothing. The search then falls back to the oldest view.
            made->releaseGl();
        }
    }
    if (!view) {
        view = oldest; // the size drawn least recently gives up its tables; its GL objects stay
    }
    if (!view || (!view->hasGl() && !view->makeGl())) {
        return nullptr;
    }
    // The size is written after the GL objects are known to exist, so a failed attempt does not
    // leave a view claiming it.
    view->width = width;
    view->height = height;
    view->forgetUploads();
    return view;
}

// The view the accessors report on: the drawn one, or the first view before any show.
const OutlineGeometryGl::View* OutlineGeometryGl::shown() const {
    if (drawn_) {
        return drawn_;
    }
    return views_.empty() ? nullptr : views_.front().get();
}

// Falls back to a shared empty geometry, so callers get a valid reference even before anything has
// been shown.
const OutlineGeometry& OutlineGeometryGl::tables() const {
    static const OutlineGeometry empty;
    return drawn_ && drawn_->tables ? *drawn_->tables : empty;
}

// Returns true when `ready` brought a changed stage for this size. A null `ready` keeps the tables
// the view already has; upload still runs then, with no stage set, which retries grid textures
// that failed.
bool OutlineGeometryGl::show(int32_t width, int32_t height, std::shared_ptr<const OutlineGeometry> ready) {
    if (!glReady_ || width <= 0 || height <= 0) {
        return false;
    }
    targetWidth_ = width;
    targetHeight_ = height;
    View* view = viewOf(width, height);
    if (!view) {
        drawn_ = nullptr;
        return false;
    }
    // Incremented before use, so the first show stores 1 and ranks above views never shown.
    view->lastUse = ++uses_;
    // Must be asked before view->tables is replaced below; afterwards the new tables would be
    // compared with themselves.
    const unsigned ran = ready ? ready->stagesChangedSince(view->tables.get()) : 0u;
    if (ready && ready != view->tables) {
        view->tables = std::move(ready);
    }
    view->upload(ran);

    // A size without tables yet shows those of the size drawn most recently, in their own placement.
    drawn_ = view;
    if (!view->tables) {
        for (std::unique_ptr<View>& other : views_) {
            // The first view with tables is taken because drawn_ is still `view`; later ones must
            // be more recent. With lastUse 5, 9 and 7 the choice goes to 5, then 9, and 7 is
            // passed over. If no view has tables, drawn_ stays on the empty view and the draws do
            // nothing. Borrowing does not raise the other view's lastUse.
            if (other->tables && other->hasGl() && (drawn_ == view || other->lastUse > drawn_->lastUse)) {
                drawn_ = other.get();
            }
        }
    }
    return ran != 0;
}

void OutlineGeometryGl::View::upload(unsigned ran) {
    if (!tables) {
        return;
    }
    if (ran & kStageOutlines) {
        // Marked rather than uploaded here, because the texture unit the table goes to is chosen
        // by the draw.
        unitTableDirty = true;
        boxBuffer.upload(tables->boxInstanceData().data(), int32_t(tables->layout().boxes.size()));
    }
    if (ran & kStageEdgeTables) {
        uploadPrimitives();
    }
    // The second condition repeats the upload on a later show even when no stage changed.
    if ((ran & kStageEdgeTables) || gridUploadFailed) {
        gridUploadFailed = !uploadGridTextures();
    }
    if (ran & kStageEdgeTexture) {
        uploadEdgeTexture();
    }
}

// Uploads the records in table order and, when arcs exist, a second copy sorted by kind within
// each unit. Leaving runs empty tells drawPrimitivesByKind to use the unsorted buffer.
void OutlineGeometryGl::View::uploadPrimitives() {
    const std::vector<OutlinePrimitive>& primitives = tables->units().primitives;
    const std::vector<float>& instances = tables->edges().instances;
    primitiveBuffer.upload(instances.data(), int32_t(primitives.size()));
    runs.clear();
    if (!tables->units().anyArc) {
        return;
    }
    // Limits the copy to primitives that have a complete record, so the reads below stay inside
    // `instances`.
    const size_t count = std::min(primitives.size(), instances.size() / size_t(kInstanceFloats));
    ordered.resize(count * size_t(kInstanceFloats));
    size_t written = 0;
    auto put = [&](size_t k, bool arcs) {
        std::copy_n(instances.begin() + long(k * kInstanceFloats), kInstanceFloats,
                    ordered.begin() + long(written * kInstanceFloats));
        // A run continues across units while the kind stays the same. Unit 0 with straight, arc,
        // straight, arc and unit 1 with one straight gives runs {0, 2, straight}, {2, 2, arcs} and
        // {4, 1, straight}; had unit 1 held one arc instead, it would have joined the second run.
        if (runs.empty() || runs.back().arcs != arcs) {
            runs.push_back(KindRun{int32_t(written), 0, arcs});
        }
        ++runs.back().count;
        ++written;
    };
    // A unit's primitives are consecutive.
    for (size_t first = 0; first < count;) {
        size_t end = first;
        while (end < count && primitives[end].unit == primitives[first].unit) {
            ++end;
        }
        // Two passes over the unit, straight sections first, keep the table order within each
        // kind.
        for (int arcs = 0; arcs < 2; ++arcs) {
            for (size_t k = first; k < end; ++k) {
                if ((primitives[k].isArc != 0) == (arcs != 0)) {
                    put(k, arcs != 0);
                }
            }
        }
        first = end;
    }
    kindBuffer.upload(ordered.data(), int32_t(count));
    // clear keeps the vector's allocation, so the next upload can reuse it.
    ordered.clear();
}

void OutlineGeometryGl::View::uploadEdgeTexture() {
    const EdgeTexture& texture = tables->edgeTexels();
    glBindTexture(GL_TEXTURE_2D, edgeTex.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rewrites the first texture.rows rows; rows below them keep their earlier texels.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kEdgeTexWidth, texture.rows, GL_RGBA, GL_FLOAT,
                    texture.texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// False when a texture could not be made (it is then empty and binds as none).
bool OutlineGeometryGl::View::uploadGridTextures() {
    const EdgeTables& edges = tables->edges();
    const bool hasGrids = edges.gridUnits > 0;
    // Without grids now or before, the textures still hold the empty state.
    const bool made = gridTex.id() != 0 && cellTex.id() != 0 && listTex.id() != 0;
    // Going from grids to none must upload once more, or the old grids would stay in the textures.
    // After that upload lastHadGrids is false and further tables without grids stop here.
    if (made && !hasGrids && !lastHadGrids) {
        return true;
    }
    lastHadGrids = hasGrids;
    // Each texture is tried whatever became of the others, and the result is true when all three
    // exist. gridTable supplies all 256 x 8 RGBA texels, so it must hold 8192 floats.
    const bool grid = gridTex.create(kGridTexWidth, kGridTexHeight, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE,
                                     edges.gridTable.data(), GL_RGBA, GL_FLOAT);
    const bool cell = createRowTexture(cellTex, edges.cells, 2, GL_RG32F, GL_RG);
    const bool listed = createRowTexture(listTex, edges.list, 1, GL_R32F, GL_RED);
    return grid && cell && listed;
}

void OutlineGeometryGl::View::uploadUnitTable(GLuint unit) {
    if (!unitTableDirty || !tables) {
        return;
    }
    // A copy, because the tables are shared and const. It is padded with zeros to kMaxUnits texels
    // of 4 floats, since update replaces the whole texture and reads that many.
    std::vector<float> table = tables->units().unitTable;
    table.resize(size_t(kMaxUnits) * 4, 0.0f);
    glActiveTexture(GL_TEXTURE0 + unit);
    unitTex.update(table.data(), GL_RGBA, GL_FLOAT);
    unitTableDirty = false;
}

// Table px per target px, by the larger of the two ratios. Tables of 1920 x 1080 drawn into 960 x
// 540 give 2, and into 960 x 1080 give max(2, 1) = 2. It is 1 when the sizes match or one of them
// is not set.
float OutlineGeometryGl::drawScale() const {
    const OutlineGeometry& t = tables();
    if (t.viewWidth() <= 0 || t.viewHeight() <= 0 || targetWidth_ <= 0 || targetHeight_ <= 0) {
        return 1.0f;
    }
    if (t.viewWidth() == targetWidth_ && t.viewHeight() == targetHeight_) {
        return 1.0f;
    }
    return std::max(float(t.viewWidth()) / float(targetWidth_), float(t.viewHeight()) / float(targetHeight_));
}

double OutlineGeometryGl::quadArea() const {
    const OutlineGeometry& t = tables();
    if (t.viewWidth() <= 0 || t.viewHeight() <= 0 || targetWidth_ <= 0 || targetHeight_ <= 0) {
        return t.quadArea();
    }
    // Area scales by both ratios: tables of 1920 x 1080 shown at 960 x 540 count a quarter of
    // their area.
    return t.quadArea() * (double(targetWidth_) / double(t.viewWidth())) *
           (double(targetHeight_) / double(t.viewHeight()));
}

// `program` must be in use. uView is the size the tables were built for, not the target's.
void OutlineGeometryGl::setPlacement(GlProgram& program, bool fragment) const {
    const float viewWidth = float(tables().viewWidth());
    const float viewHeight = float(tables().viewHeight());
    glUniform2f(program.uniform("uView"), viewWidth, viewHeight);
    if (!fragment) {
        return;
    }
    // A pixel's position in the tables' view px, also when the pass renders into a smaller target or the
    // tables were built for another size.
    GLint viewport[4] = {0, 0, 0, 0};
    // The viewport is read back from GL, so the pass must have set it before drawing.
    glGetIntegerv(GL_VIEWPORT, viewport);
    glUniform2f(program.uniform("uFragOrg"), float(viewport[0]), float(viewport[1]));
    // A view width of 1920 in a viewport 960 wide gives 2: each fragment step covers two table px.
    // Equal sizes give exactly 1, and so does an empty viewport, which avoids dividing by zero.
    const float sx =
        viewport[2] > 0 && int32_t(viewWidth) != viewport[2] ? viewWidth / float(viewport[2]) : 1.0f;
    const float sy =
        viewport[3] > 0 && int32_t(viewHeight) != viewport[3] ? viewHeight / float(viewport[3]) : 1.0f;
    glUniform2f(program.uniform("uFragScale"), sx, sy);
}

void OutlineGeometryGl::bindPrimitiveInputs(View& view, GlProgram& program, GLuint edgeUnit,
                                            GLuint unitTableUnit) {
    // Runs before the bindings below because an upload changes the active texture unit. edgeUnit
    // and unitTableUnit must differ from each other and from units 5 to 7, or a later binding
    // would replace an earlier one.
    view.uploadUnitTable(unitTableUnit);
    bindTexture(edgeUnit, view.edgeTex.id());
    bindTexture(unitTableUnit, view.unitTex.id());
    setSampler(program, "uEdgeTex", edgeUnit);
    setSampler(program, "uUnitTex", unitTableUnit);
    bindTexture(kGridUnit, view.gridTex.id());
    bindTexture(kCellUnit, view.cellTex.id());
    bindTexture(kListUnit, view.listTex.id());
    setSampler(program, "uGridTex", kGridUnit);
    setSampler(program, "uCellTex", kCellUnit);
    setSampler(program, "uListTex", kListUnit);
    setPlacement(program, true);
}

// Draws straight sections and arcs together in table order, with one program that the caller has
// already put in use.
void OutlineGeometryGl::drawPrimitives(GlProgram& program, GLuint edgeUnit, GLuint unitTableUnit) {
    View* view = drawn_;
    if (!view || !view->tables || view->tables->units().primitives.empty() ||
        view->primitiveBuffer.count() <= 0) {
        return;
    }
    bindPrimitiveInputs(*view, program, edgeUnit, unitTableUnit);
    glBindVertexArray(view->primitiveBuffer.vertexArray());
    // Four strip vertices make one quad per instance; the buffer's divisor of 1 moves its
    // attributes on once per quad.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, view->primitiveBuffer.count());
    glBindVertexArray(0);
}

void OutlineGeometryGl::drawPrimitivesByKind(GlProgram& straight, GlProgram& arcs, GLuint edgeUnit,
                                             GLuint unitTableUnit) {
    View* view = drawn_;
    if (!view || !view->tables || view->tables->units().primitives.empty() ||
        view->primitiveBuffer.count() <= 0) {
        return;
    }
    // Uniform values belong to a program, so each one is put in use and given its samplers and
    // placement before the first draw. The texture bindings are shared, and the second call finds
    // the unit table already uploaded.
    glUseProgram(straight.id());
    bindPrimitiveInputs(*view, straight, edgeUnit, unitTableUnit);
    glUseProgram(arcs.id());
    bindPrimitiveInputs(*view, arcs, edgeUnit, unitTableUnit);
    GLuint inUse = arcs.id();
    if (view->runs.empty()) {
        // Tables without arcs: every quad is a straight section's.
        glUseProgram(straight.id());
        inUse = straight.id();
        glBindVertexArray(view->primitiveBuffer.vertexArray());
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, view->primitiveBuffer.count());
    } else {
        glBindVertexArray(view->kindBuffer.vertexArray());
        for (const View::KindRun& run : view->runs) {
            const GLuint program = run.arcs ? arcs.id() : straight.id();
            if (program != inUse) {
                glUseProgram(program);
                inUse = program;
            }
            // This draw call has no parameter for a first instance, so the attribute pointers are
            // moved to the run's start instead. They are recorded in the bound vertex array, which
            // is why it is bound before the loop.
            view->kindBuffer.pointAt(run.first);
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, run.count);
        }
        // The vertex array remembers its pointers after unbinding; this returns them to the first
        // record, as create left them.
        view->kindBuffer.pointAt(0);
    }
    glBindVertexArray(0);
}

// Number of draw calls drawPrimitivesByKind needs for the tables shown: one without arcs,
// otherwise one per run.
int OutlineGeometryGl::kindDraws() const {
    if (!drawn_ || !drawn_->tables || drawn_->tables->units().primitives.empty()) {
        return 0;
    }
    return drawn_->runs.empty() ? 1 : int(drawn_->runs.size());
}

// Boxes read the unit table but no edge or grid textures, so those are not bound. `program` must
// already be in use.
void OutlineGeometryGl::drawBoxes(GlProgram& program, float grow, GLuint unitTableUnit) {
    View* view = drawn_;
    if (!view || !view->tables || view->tables->layout().boxes.empty() || view->boxBuffer.count() <= 0) {
        return;
    }
    view->uploadUnitTable(unitTableUnit);
    bindTexture(unitTableUnit, view->unitTex.id());
    setSampler(program, "uUnitTex", unitTableUnit);
    glUniform1f(program.uniform("uGrow"), grow);
    // Without the fragment part, only uView is set and the viewport is not queried.
    setPlacement(program, false);
    glBindVertexArray(view->boxBuffer.vertexArray());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, view->boxBuffer.count());
    glBindVertexArray(0);
}

namespace {
const GlTexture kNoTexture;
const GlInstanceBuffer kNoBuffer;
} // namespace

// Like the accessors after it, this reports the view being drawn, which may belong to another size
// than the one last passed to show.
const GlTexture& OutlineGeometryGl::edgeTex() const {
    return shown() ? shown()->edgeTex : kNoTexture;
}
const GlTexture& OutlineGeometryGl::unitTex() const {
    return shown() ? shown()->unitTex : kNoTexture;
}
const GlTexture& OutlineGeometryGl::gridTex() const {
    return shown() ? shown()->gridTex : kNoTexture;
}
const GlTexture& OutlineGeometryGl::cellTex() const {
    return shown() ? shown()->cellTex : kNoTexture;
}
const GlTexture& OutlineGeometryGl::listTex() const {
    return shown() ? shown()->listTex : kNoTexture;
}
const GlInstanceBuffer& OutlineGeometryGl::primitiveInstanceBuffer() const {
    return shown() ? shown()->primitiveBuffer : kNoBuffer;
}
const GlInstanceBuffer& OutlineGeometryGl::boxInstanceBuffer() const {
    return shown() ? shown()->boxBuffer : kNoBuffer;
}
bool OutlineGeometryGl::unitTableNeedsUpload() const {
    return shown() ? shown()->unitTableDirty : false;
}

} // namespace fx
