// Lazy rebuilding of the outline geometry by its three keys.
#include "geometry/OutlineGeometry.h"

#include <cstdio>

namespace fx {

// Holds all that the layout and units are keyed on; period and reaches are left out, so changing
// them alone keeps the outlines. Gap and radius count to two decimals: 1.001 and 1.004 both give
// "1.00" and rebuild nothing.
std::string outlineKey(const GeometryRequest& r, int32_t setVersion) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%u|%d|%d|%d|%d|%d|%d|%.2f|%d|%.2f|%d|%d|", unsigned(setVersion),
                  r.source, r.screen, r.sliceFrom, r.sliceTo, r.gridColumns, r.gridRows, double(r.gridGap),
                  r.joinMode, double(r.cornerRadius), r.viewWidth, r.viewHeight);
    // The filter is appended outside the fixed buffer, so a long one is not cut off, and it comes
    // last, so a "|" inside it cannot shift another field.
    return buffer + r.nameFilter;
}

std::string reachKey(float reachIn, float reachOut) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.2f|%.2f", double(reachIn), double(reachOut));
    return buffer;
}

// Three decimals decide: periods of 10.0001 and 10.0004 share the key "10.000" and keep the same
// texture.
std::string patternKey(float period) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.3f", double(period));
    return buffer;
}

// Flattens each box into eight floats, ending with its own index and its unit; a box with no entry
// in boxUnit gets unit 0.
std::vector<float> boxInstances(const std::vector<OutlineBox>& boxes, const std::vector<int32_t>& boxUnit) {
    std::vector<float> out;
    out.reserve(boxes.size() * kBoxInstanceFloats);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const OutlineBox& b = boxes[i];
        const float unit = i < boxUnit.size() ? float(boxUnit[i]) : 0.0f;
        out.insert(out.end(),
                   {b.centre.x, b.centre.y, b.axis.x, b.axis.y, b.half.x, b.half.y, float(i), unit});
    }
    return out;
}

namespace {

// The empty tables every geometry starts from, shared by all of them.
template <class T>
std::shared_ptr<const T> emptyStage() {
    // One object per type, so comparing pointers is enough to tell whether a stage is still the
    // empty one.
    static const std::shared_ptr<const T> empty = std::make_shared<const T>();
    return empty;
}

} // namespace

OutlineGeometry::OutlineGeometry()
    : outlines_(emptyStage<OutlineStage>()), edges_(emptyStage<EdgeTables>()),
      texture_(emptyStage<EdgeTexture>()) {}

// Clearing the keys alone would not force a rebuild: with haveLast_ still set, an equal request
// would return before any key is compared.
void OutlineGeometry::resetKeys() {
    for (std::string& k : keys_) {
        k.clear();
    }
    haveLast_ = false;
}

void OutlineGeometry::clear() {
    // The later stages are made from the first one's lists, so they go too.
    outlines_ = emptyStage<OutlineStage>();
    edges_ = emptyStage<EdgeTables>();
    texture_ = emptyStage<EdgeTexture>();
    spareEdges_.reset();
    resetKeys();
}

// Compares pointers, not contents: a rebuilt stage is a new object, and `older` keeps its own
// alive, so an address cannot be reused meanwhile.
unsigned OutlineGeometry::stagesChangedSince(const OutlineGeometry* older) const {
    if (older == nullptr) {
        return kStageOutlines | kStageEdgeTables | kStageEdgeTexture;
    }
    return (outlines_ != older->outlines_ ? kStageOutlines : 0u) |
           (edges_ != older->edges_ ? kStageEdgeTables : 0u) |
           (texture_ != older->texture_ ? kStageEdgeTexture : 0u);
}

std::shared_ptr<const OutlineGeometry> OutlineGeometry::snapshot() const {
    auto copy = std::make_shared<OutlineGeometry>(*this);
    // A copy that kept the spare would hold a second reference to it, and the next refresh could
    // not reuse its memory.
    copy->spareEdges_.reset();
    return copy;
}

// Gives the bits of the stages that ran, 0 when nothing did or the view has no size, or
// kBuildStopped.
unsigned OutlineGeometry::refreshTables(const GeometryRequest& request, const SliceSet* set, BuildStop stop) {
    if (request.viewWidth <= 0 || request.viewHeight <= 0) {
        return 0;
    }
    const int32_t version = set != nullptr ? set->version : 0;
    // The same request and set give the same keys: the usual frame ends here without formatting them.
    if (haveLast_ && version == lastVersion_ && request == lastRequest_) {
        return 0;
    }
    if (stop.raised()) {
        return kBuildStopped;
    }

    // New stage results are made aside and taken over only when every stage is done, so a stopped refresh
    // leaves the tables and their keys as they were.
    unsigned ran = 0;
    std::string keys[3] = {outlineKey(request, version), "", ""};
    std::shared_ptr<const OutlineStage> outlines = outlines_;
    if (keys[0] != keys_[0]) {
        auto made = std::make_shared<OutlineStage>();
        made->layout = layoutOutlines(request, set);
        if (stop.raised()) {
            return kBuildStopped;
        }
        made->units = buildUnits(request, made->layout.outlines, made->layout.boxes);
        made->boxInstances = boxInstances(made->layout.boxes, made->units.boxUnit);
        outlines = std::move(made);
        ran |= kStageOutlines;
    }
    // The rounded reaches go into both the key and the build, so the tables match their key.
    const float reachIn = quantiseReach(request.reachInside);
    const float reachOut = quantiseReach(request.reachOutside);
    keys[1] = reachKey(reachIn, reachOut);
    std::shared_ptr<const EdgeTables> edges = edges_;
    // New outlines force new edge tables even at equal reaches, because the tables are built from
    // the units.
    if (ran != 0 || keys[1] != keys_[1]) {
        if (stop.raised()) {
            return kBuildStopped;
        }
        CellGridOptions options = gridOptions_;
        options.stop = stop;
        // The spare is ours alone once its count is 1: no other holder is left to copy it.
        std::shared_ptr<EdgeTables> into = spareEdges_ && spareEdges_.use_count() == 1
                                               ? std::const_pointer_cast<EdgeTables>(std::move(spareEdges_))
                                               : std::make_shared<EdgeTables>();
        spareEdges_.reset();
        buildEdgeTables(outlines->units, reachIn, reachOut, options, *into);
        if (stop.raised()) {
            // These tables may be incomplete; they are kept only as memory for the next build and
            // never become edges_.
            spareEdges_ = std::move(into);
            return kBuildStopped;
        }
        edges = std::move(into);
        ran |= kStageEdgeTables;
    }
    // When only the period goes from 10 to 12, the first two keys match, ran is still 0 and just
    // the texture is remade.
    keys[2] = patternKey(request.period);
    std::shared_ptr<const EdgeTexture> texture = texture_;
    if (ran != 0 || keys[2] != keys_[2]) {
        if (stop.raised()) {
            return kBuildStopped;
        }
        texture = std::make_shared<const EdgeTexture>(
            buildEdgeTexture(outlines->units, *edges, request.period));
        ran |= kStageEdgeTexture;
    }
    if (stop.raised()) {
        return kBuildStopped;
    }

    outlines_ = std::move(outlines);
    // Replaced tables become the spare, to be written over once no snapshot holds them. Tables
    // still in use must stay in place, and the shared empty ones must never be written to.
    if (edges != edges_ && edges_ != emptyStage<EdgeTables>()) {
        spareEdges_ = std::move(edges_);
    }
    edges_ = std::move(edges);
    texture_ = std::move(texture);
    for (int k = 0; k < 3; ++k) {
        keys_[k] = std::move(keys[k]);
    }
    // Remembered even when no stage ran, so a change too small to alter a key takes the early
    // return next time.
    lastRequest_ = request;
    lastVersion_ = version;
    haveLast_ = true;
    viewWidth_ = request.viewWidth;
    viewHeight_ = request.viewHeight;
    return ran;
}

} // namespace fx
