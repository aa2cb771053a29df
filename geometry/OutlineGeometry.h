// The outline geometry of one plugin instance, rebuilt lazily stage by stage when its inputs change: records
// in, tables out. Uploading and drawing the tables is render/OutlineGeometryGl's work.
#pragma once

#include "geometry/BuildStop.h"
#include "geometry/CellGrid.h"
#include "geometry/EdgeTables.h"
#include "geometry/EdgeTexture.h"
#include "geometry/GeometryRequest.h"
#include "geometry/OutlineLayout.h"
#include "geometry/Primitives.h"
#include "slices/SliceSet.h"

#include <memory>
#include <string>
#include <vector>

namespace fx {

enum GeometryStage : unsigned {
    kStageOutlines = 1,    // outlines, boxes, units, primitives
    kStageEdgeTables = 2,  // quads, neighbour lists, cell grids, instance records
    kStageEdgeTexture = 4, // pattern counts and texels
    kBuildStopped = 8,     // a raised stop ended the refresh: nothing changed
};

constexpr int kBoxInstanceFloats = 8; // per outline box: iCA, iHI

// Text keys: a stage reruns when its key changes. They only decide what reruns: every stage reads its values
// ("Corner Radius" included) as numbers from the request, never back from a key.
std::string outlineKey(const GeometryRequest& request, int32_t setVersion);
std::string reachKey(float reachIn, float reachOut);
std::string patternKey(float period);

// What the tables hold that the outline query has branches for; a frame program built for a set of them
// leaves the branches of the others out.
enum QueryFeature : unsigned {
    kQueryArcs = 1u,    // corner arcs
    kQueryCrowded = 2u, // units with a cell grid
};
constexpr unsigned kQueryAll = kQueryArcs | kQueryCrowded;

// The kinds of primitive a frame program draws the quads of: each is a straight section or a corner arc,
// and a program for one kind leaves the other kind's own query out.
enum PrimitiveKinds : int {
    kBothKinds = 0,
    kStraightsOnly = 1,
    kArcsOnly = 2,
};

// Box instance records (centre, axis, half size, box index, unit index) for the centre marks.
std::vector<float> boxInstances(const std::vector<OutlineBox>& boxes, const std::vector<int32_t>& boxUnit);

// What the first stage makes: the outlines and their boxes, the units with their primitives, and the box
// instance records.
struct OutlineStage {
    OutlineLayout layout;
    UnitTables units;
    std::vector<float> boxInstances;
};

// Every table the outline shader and the draws need, rebuilt only where this frame's request or slice set
// changed. Plain CPU work. Each stage's result is immutable once made and shared by reference between copies,
// so a copy is cheap and stays valid while the original goes on refreshing: a copy handed to another thread
// is a snapshot of the tables.
class OutlineGeometry {
public:
    OutlineGeometry();

    // Brings the tables up to date for this frame's request and slice set (may be null); gives the stages
    // that ran. Nothing runs for a view of zero or negative size. Once `stop` is raised the refresh ends at
    // its next stage or unit with kBuildStopped, leaving the tables and keys as they were.
    unsigned refreshTables(const GeometryRequest& request, const SliceSet* set, BuildStop stop = {});

    // Forgets the keys, so that the next refresh runs every stage.
    void resetKeys();

    // Empties the primitive, unit and box lists and forgets the keys.
    void clear();

    // Cell grid threads; results do not depend on it.
    void setCellGridOptions(const CellGridOptions& options) { gridOptions_ = options; }

    const OutlineLayout& layout() const { return outlines_->layout; }
    const UnitTables& units() const { return outlines_->units; }
    const EdgeTables& edges() const { return *edges_; }
    const EdgeTexture& edgeTexels() const { return *texture_; }
    const std::vector<float>& boxInstanceData() const { return outlines_->boxInstances; }
    double quadArea() const { return edges_->quadArea; }
    // The QueryFeature bits these tables hold.
    unsigned queryFeatures() const {
        return (units().anyArc ? kQueryArcs : 0u) | (edges_->gridUnits > 0 ? kQueryCrowded : 0u);
    }
    int32_t viewWidth() const { return viewWidth_; }
    int32_t viewHeight() const { return viewHeight_; }
    const std::string& key(int stage) const { return keys_[stage]; }
    // The request the tables were last brought up to date for.
    const GeometryRequest& request() const { return lastRequest_; }

    // The stages whose results differ from those of `older` (all three when it is null): what an upload of
    // these tables has to replace.
    unsigned stagesChangedSince(const OutlineGeometry* older) const;

    // A copy for another thread to read: it shares every stage result, and none of the room kept for the
    // next refresh.
    std::shared_ptr<const OutlineGeometry> snapshot() const;

private:
    std::string keys_[3];
    GeometryRequest lastRequest_;
    int32_t lastVersion_ = -1;
    bool haveLast_ = false;
    int32_t viewWidth_ = 0;
    int32_t viewHeight_ = 0;
    CellGridOptions gridOptions_;

    std::shared_ptr<const OutlineStage> outlines_;
    std::shared_ptr<const EdgeTables> edges_;
    std::shared_ptr<const EdgeTexture> texture_;
    // Second-stage tables a refresh replaced, rebuilt into by a later one once nothing else holds them: a
    // crowded build fills tens of megabytes, and memory already in use is much faster to write than fresh.
    std::shared_ptr<const EdgeTables> spareEdges_;
};

} // namespace fx
