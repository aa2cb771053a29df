// Cell grids: per square cell, every primitive that is nearest to some point of the cell.
#include "geometry/CellGrid.h"

#include "geometry/BoundingTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>

namespace fx {
namespace {

// Cells a grid aims at: fine enough for short cell lists, coarse enough to build within a frame or two.
constexpr double kTargetCells = 49152.0;
// Cells are never smaller than a pixel: a finer grid would not shorten the lists any more.
constexpr double kMinCell = 1.0;
// Cells of all grids of one build together, so that the cell texture stays within 2048 x 512 texels.
constexpr size_t kCellBudget = 0x100000;
// A grid of up to this many cells is built on the calling thread: starting threads would cost more.
constexpr size_t kCellsPerThread = 4095;
constexpr int kMaxThreads = 8;
// The grid reaches this far (px) beyond the quads on every side.
constexpr float kGridBorder = 1.0f;
// A primitive can be nearest somewhere in a cell when it is within a cell diagonal (2 x sqrt(1/2) x cell
// size) of the cell's nearest primitive at the centre; the slack covers rounding.
constexpr double kSqrtHalf = 0.70710677;
constexpr double kMarginSlack = 0.05; // px
// Cells along a row that share one walk of the tree.
constexpr int32_t kRunLength = 8;
// Farther than any distance in px: the start of a minimum, the empty extent.
constexpr float kFar = 1e30f;

struct Work {
    const OutlinePrimitive* prim;
    Vec2 a;
    Vec2 dir; // unit chord direction
    Vec2 n;   // its left normal
    float halfCell;
};

// A primitive as the band work reads it, stored in the order of the tree's index array, so that a leaf's
// primitives lie side by side and a depth first walk meets them in storage order.
struct Slot {
    Bounds bounds; // chord bounds widened by the bulge
    Vec2 a;
    Vec2 ab;  // chord
    float l2; // its squared length, at least 1e-8
    int32_t local;
    const OutlinePrimitive* arc; // null for a straight section
};

struct Grid {
    Vec2 origin;
    double cell = 1.0;
    int32_t columns = 1;
    int32_t rows = 1;
    float margin = 0.0f; // a cell's diagonal plus the slack
};

// What one band makes. The first band, on the calling thread, appends its cells and entries straight to the
// tables when they have room for the grid (or it is the only band); other bands keep their own, merged after
// the join.
struct BandOutput {
    std::exception_ptr failure;    // what stopped a band on its own thread, handed on after the join
    OwnerTables* tables = nullptr; // the tables to append to directly, or null
    std::vector<int32_t> cells;    // else: (first entry, count) pairs, first relative to `entries`
    std::vector<float> entries;    // primitive indices in the whole list
    std::vector<float> extents;    // per primitive: smallest and largest along, smallest and largest across
};

struct Shared {
    const std::vector<Work>& work;
    const std::vector<Slot>& slots;
    const BoundingTree& tree;
    const Grid& grid;
    int32_t first; // index of the unit's first primitive in the whole list
    BuildStop stop;
    size_t entriesPerCell; // expected, at the density of the grids so far
};

struct Found {
    float d;
    int32_t local;
};

// A slot a walk met, with what the cells of its row need for the bounds test: the bounds across x and the
// squared distance across y, the same for every cell of the row.
struct Met {
    int32_t slot;
    float minX;
    float maxX;
    float dySquared;
};

// The slots a walk met, in its first `count` places.
struct Walked {
    std::vector<Met> met;
    size_t count = 0;
};

// Four floats per primitive, each extent empty until a cell widens it.
std::vector<float> emptyExtents(size_t n) {
    std::vector<float> extents(4 * n);
    for (size_t i = 0; i < n; ++i) {
        extents[4 * i + 0] = kFar;
        extents[4 * i + 1] = -kFar;
        extents[4 * i + 2] = kFar;
        extents[4 * i + 3] = -kFar;
    }
    return extents;
}

float nearestDistance(const std::vector<Work>& work, Vec2 c, int32_t& nearest) {
    float f = kFar;
    for (size_t i = 0; i < work.size(); ++i) {
        const float d = primitiveDistance(*work[i].prim, c);
        if (d < f) {
            f = d;
            nearest = int32_t(i);
        }
    }
    return f;
}

float slotDistance(const Slot& s, Vec2 c) {
    return s.arc != nullptr ? primitiveDistance(*s.arc, c) : chordDistance(s.a, s.ab, s.l2, c);
}

// Squared distance between a point set's bounding box (here a run of cell centres) and a box.
inline float distanceSquaredBetween(const Bounds& a, const Bounds& b) {
    const float dx = std::max(std::max(a.minX - b.maxX, b.minX - a.maxX), 0.0f);
    const float dy = std::max(std::max(a.minY - b.maxY, b.minY - a.maxY), 0.0f);
    return dx * dx + dy * dy;
}

float nextUp(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    ++bits;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// The largest square whose rounded root is at most `reach`, so that sqrt(q) > reach exactly when q is above
// it: the distance tests compare squares without changing a single decision. This holds for every reach:
// an infinite or NaN one comes back as it is, a negative one as -1, a huge one as the largest float.
float squareWithin(float reach) {
    if (reach < 0.0f) {
        return -1.0f;
    }
    float q = reach * reach;
    while (q > 0.0f && std::sqrt(q) > reach) {
        q = std::nextafter(q, 0.0f);
    }
    while (std::sqrt(nextUp(q)) <= reach) {
        q = nextUp(q);
    }
    return q;
}

// One band of grid rows, on one thread. A cell lists the primitives within its limit (the distance to the
// previous cell's nearest primitive plus the margin) and within the margin of its own nearest one, in the
// order a depth first walk of the tree meets them. A run of cells shares one walk that reaches at least as
// far as each cell's limit (a cell whose limit reaches further walks on its own); every cell then filters
// that walk's primitives, which keep their order.
class Band {
public:
    Band(const Shared& s, BandOutput& out) : s_(s), out_(out) { out_.extents = emptyExtents(s.work.size()); }

    void run(int32_t rowBegin, int32_t rowEnd) {
        if (out_.tables == nullptr) {
            const size_t cells = size_t(rowEnd - rowBegin) * size_t(s_.grid.columns);
            out_.cells.reserve(cells * 2);
            out_.entries.reserve(cells * s_.entriesPerCell);
        }
        rowCounts_.resize(size_t(s_.grid.columns));
        rowFirst_.resize(s_.work.size());
        rowLast_.resize(s_.work.size());
        rowOf_.assign(s_.work.size(), -1);
        rowEntries_.resize(size_t(s_.grid.columns) * s_.entriesPerCell);
        int32_t rowHint = -1; // nearest of the first cell of the previous row
        for (int32_t y = rowBegin; y < rowEnd && !s_.stop.raised(); ++y) {
            int32_t hint = rowHint; // nearest of the cell before, -1 when it listed none
            const float cy = float(double(s_.grid.origin.y) + (y + 0.5) * s_.grid.cell);
            row_ = y;
            for (int32_t x0 = 0; x0 < s_.grid.columns; x0 += kRunLength) {
                const int32_t runLength = std::min(kRunLength, s_.grid.columns - x0);
                const float widest = walkRun(x0, runLength, cy, hint);
                for (int32_t r = 0; r < runLength; ++r) {
                    const Vec2 c = centres_[r];
                    // Each cell's own limit, from the nearest primitive of the cell just before it (the run's
                    // limits already hold it for the run's hint); a limit beyond the shared walk's reach gets
                    // a walk of its own.
                    const float limit = r == 0 || (hint >= 0 && hint == runHint_)
                                            ? limits_[r]
                                            : distanceFrom(hint, c) + s_.grid.margin;
                    const float limitSquared = squareWithin(limit);
                    const Walked* met = &walked_;
                    if (limit > widest) {
                        walk(Bounds{c.x, c.y, c.x, c.y}, limitSquared, own_);
                        met = &own_;
                    }
                    hint = listCell(c, x0 + r, limit, limitSquared, *met);
                    if (x0 + r == 0) {
                        rowHint = hint;
                    }
                }
            }
            widenRow(cy);
            appendRow();
        }
    }

private:
    // Distance from c to the hinted primitive, or to the nearest of all (which becomes the hint) without one.
    float distanceFrom(int32_t& hint, Vec2 c) const {
        return hint >= 0 ? primitiveDistance(*s_.work[size_t(hint)].prim, c)
                         : nearestDistance(s_.work, c, hint);
    }

    // The run's cell centres and their limits as the hint before the run gives them; walks the tree once for
    // the whole run. Gives the widest limit, the reach of that walk.
    float walkRun(int32_t x0, int32_t runLength, float cy, int32_t hint) {
        float widest = 0.0f;
        for (int32_t r = 0; r < runLength; ++r) {
            const Vec2 c{centreX(x0 + r), cy};
            centres_[r] = c;
            limits_[r] = distanceFrom(hint, c) + s_.grid.margin;
            widest = std::max(widest, limits_[r]);
        }
        runHint_ = hint;
        walk(Bounds{centres_[0].x, cy, centres_[runLength - 1].x, cy}, squareWithin(widest), walked_);
        return widest;
    }

    // Depth first, in tree order: the slots whose bounds lie within the reach (given as squareWithin of it)
    // of the region.
    void walk(const Bounds& region, float reachSquared, Walked& into) {
        // Room for every slot, so that a leaf's slots are kept without a branch on each outcome.
        if (into.met.size() < s_.slots.size()) {
            into.met.resize(s_.slots.size());
        }
        Met* const met = into.met.data();
        size_t count = 0;
        // The tree is balanced (median splits), so its depth stays far below this for any unit.
        int32_t stack[128];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const TreeNode& node = s_.tree.nodes[size_t(stack[--top])];
            if (distanceSquaredBetween(region, node.bounds) > reachSquared) {
                continue;
            }
            if (node.left >= 0) {
                stack[top++] = node.right;
                stack[top++] = node.left;
                continue;
            }
            for (int32_t i = node.first; i < node.first + node.count; ++i) {
                const Bounds& b = s_.slots[size_t(i)].bounds;
                const float dy = std::max(std::max(region.minY - b.maxY, b.minY - region.minY), 0.0f);
                met[count] = {i, b.minX, b.maxX, dy * dy};
                count += distanceSquaredBetween(region, b) > reachSquared ? 0 : 1;
            }
        }
        into.count = count;
    }

    // Lists the cell at c, column x of the row: of the walked primitives, those within `limit` and within the
    // margin of the nearest; widens their extents by the cell. Gives the nearest (unit-local index), -1 when
    // none is listed.
    int32_t listCell(Vec2 c, int32_t x, float limit, float limitSquared, const Walked& walked) {
        // Both filters keep every candidate's slot and move on past the kept ones only, without a branch on
        // the outcome: which slots pass is close to random from one to the next.
        if (near_.size() < walked.count) {
            near_.resize(walked.count);
            found_.resize(walked.count);
        }
        size_t nearCount = 0;
        for (size_t k = 0; k < walked.count; ++k) {
            const Met& m = walked.met[k];
            // The squared distance from c to the slot's bounds, as distanceSquaredToBounds gives it. A
            // primitive exactly at the limit belongs to the cell; squareWithin keeps the test the comparison
            // of distances it stands for.
            const float dx = std::max(std::max(c.x - m.maxX, m.minX - c.x), 0.0f);
            near_[nearCount] = m.slot;
            nearCount += dx * dx + m.dySquared > limitSquared ? 0 : 1;
        }
        size_t foundCount = 0;
        for (size_t k = 0; k < nearCount; ++k) {
            const Slot& slot = s_.slots[size_t(near_[k])];
            const float d = slotDistance(slot, c);
            found_[foundCount] = {d, slot.local};
            foundCount += d <= limit ? 1 : 0;
        }
        rowCounts_[size_t(x)] = 0;
        if (foundCount == 0) {
            return -1;
        }
        const Found* const found = found_.data();
        Found best = found[0];
        for (size_t k = 1; k < foundCount; ++k) {
            const Found& f = found[k];
            if (f.d < best.d || (f.d == best.d && f.local < best.local)) {
                best = f;
            }
        }
        const float keep = best.d + s_.grid.margin;
        if (rowEntries_.size() < rowEntryCount_ + foundCount) {
            rowEntries_.resize(2 * (rowEntryCount_ + foundCount));
        }
        float* const entries = rowEntries_.data() + rowEntryCount_;
        int32_t count = 0;
        for (size_t k = 0; k < foundCount; ++k) {
            const Found& f = found[k];
            if (f.d > keep) {
                continue;
            }
            entries[count++] = float(s_.first + f.local);
            listedAt(f.local, x, c);
        }
        rowCounts_[size_t(x)] = count;
        rowEntryCount_ += size_t(count);
        return best.local;
    }

    // Appends the row's cells and entries to the output: the tables' cells as floats with the first entry's
    // place in the whole list, the band's own relative to its entries.
    void appendRow() {
        std::vector<float>& list = out_.tables != nullptr ? out_.tables->list : out_.entries;
        int32_t start = int32_t(list.size());
        list.insert(list.end(), rowEntries_.begin(), rowEntries_.begin() + long(rowEntryCount_));
        rowEntryCount_ = 0;
        const size_t columns = rowCounts_.size();
        if (out_.tables != nullptr) {
            std::vector<float>& cells = out_.tables->cells;
            cells.resize(cells.size() + 2 * columns);
            float* out = cells.data() + cells.size() - 2 * columns;
            for (size_t x = 0; x < columns; ++x) {
                *out++ = float(start);
                *out++ = float(rowCounts_[x]);
                start += rowCounts_[x];
            }
            return;
        }
        std::vector<int32_t>& cells = out_.cells;
        cells.resize(cells.size() + 2 * columns);
        int32_t* out = cells.data() + cells.size() - 2 * columns;
        for (size_t x = 0; x < columns; ++x) {
            *out++ = start;
            *out++ = rowCounts_[x];
            start += rowCounts_[x];
        }
    }

    float centreX(int32_t x) const { return float(double(s_.grid.origin.x) + (x + 0.5) * s_.grid.cell); }

    // A primitive listed in column x of the row. Along a row, a primitive's position in its chord frame is
    // monotonic in x, even as rounded: its extents over the row's cells are those of the first and last cell
    // that list it, widened once at the row's end. A primitive without a direction (no half extent) widens at
    // once, since its positions are zeros whose signs depend on the order.
    void listedAt(int32_t local, int32_t x, Vec2 c) {
        if (!(s_.work[size_t(local)].halfCell > 0.0f)) {
            widenExtents(local, c);
            return;
        }
        const size_t i = size_t(local);
        if (rowOf_[i] != row_) {
            rowOf_[i] = row_;
            rowFirst_[i] = x;
            rowListed_.push_back(local);
        }
        rowLast_[i] = x;
    }

    // Widens the extents of the primitives the row listed by its first and last cell listing each.
    void widenRow(float cy) {
        for (const int32_t local : rowListed_) {
            const size_t i = size_t(local);
            widenExtents(local, {centreX(rowFirst_[i]), cy});
            if (rowLast_[i] != rowFirst_[i]) {
                widenExtents(local, {centreX(rowLast_[i]), cy});
            }
        }
        rowListed_.clear();
    }

    // The primitive may win a pixel of the cell at c: its quad must cover the whole cell.
    void widenExtents(int32_t local, Vec2 c) {
        const Work& w = s_.work[size_t(local)];
        const Vec2 rel = c - w.a;
        const float u = dot(rel, w.dir), v = dot(rel, w.n);
        float* ext = &out_.extents[4 * size_t(local)];
        ext[0] = std::min(ext[0], u - w.halfCell);
        ext[1] = std::max(ext[1], u + w.halfCell);
        ext[2] = std::min(ext[2], v - w.halfCell);
        ext[3] = std::max(ext[3], v + w.halfCell);
    }

    const Shared& s_;
    BandOutput& out_;
    Vec2 centres_[kRunLength];
    float limits_[kRunLength];
    int32_t runHint_ = -1;           // the hint the run's limits were measured from
    Walked walked_;                  // the run's shared walk
    Walked own_;                     // a cell's own walk
    std::vector<int32_t> near_;      // a cell's slots within its limit by their bounds
    std::vector<Found> found_;       // and of those, within it by their distance
    std::vector<int32_t> rowCounts_; // per cell of the row: how many entries it lists
    std::vector<float> rowEntries_;  // the row's entries, appended to the output at the row's end
    size_t rowEntryCount_ = 0;
    int32_t row_ = -1;
    std::vector<int32_t> rowOf_;    // per primitive: the last row that listed it
    std::vector<int32_t> rowFirst_; // and the first and last column of that row that did
    std::vector<int32_t> rowLast_;
    std::vector<int32_t> rowListed_; // the primitives the current row listed
};

// Chord frames of the unit's primitives; the cell's half extent along them comes with the grid.
std::vector<Work> chordFrames(const std::vector<OutlinePrimitive>& prims, size_t first, size_t end) {
    std::vector<Work> work(end - first);
    for (size_t i = 0; i < work.size(); ++i) {
        const OutlinePrimitive& p = prims[first + i];
        const float len = std::max(length(p.b - p.a), 0.0001f);
        Work& w = work[i];
        w.prim = &p;
        w.a = p.a;
        w.dir = {(p.b.x - p.a.x) / len, (p.b.y - p.a.y) / len};
        w.n = {-w.dir.y, w.dir.x};
    }
    return work;
}

// The area all the unit's quads cover.
Bounds quadsArea(const std::vector<Work>& work, const std::vector<LocalBox>& boxes, size_t first) {
    Bounds area;
    for (size_t i = 0; i < work.size(); ++i) {
        const Work& w = work[i];
        const LocalBox& b = boxes[first + i];
        for (float u : {b.umin, b.umax}) {
            for (float v : {b.vmin, b.vmax}) {
                const Vec2 q = w.a + w.dir * u + w.n * v;
                area.minX = std::min(area.minX, q.x);
                area.minY = std::min(area.minY, q.y);
                area.maxX = std::max(area.maxX, q.x);
                area.maxY = std::max(area.maxY, q.y);
            }
        }
    }
    return area;
}

// Square cells over the area and a border around it, about kTargetCells of them.
Grid gridOver(const Bounds& area) {
    Grid grid;
    grid.origin = {area.minX - kGridBorder, area.minY - kGridBorder};
    double w = double(area.maxX) - double(area.minX) + 2.0 * kGridBorder;
    double h = double(area.maxY) - double(area.minY) + 2.0 * kGridBorder;
    double cell = std::sqrt(w * h / kTargetCells);
    if (cell > kMinCell) {
        w /= cell;
        h /= cell;
    } else {
        cell = kMinCell;
    }
    grid.cell = cell;
    grid.columns = std::max(1, int32_t(std::ceil(w)));
    grid.rows = std::max(1, int32_t(std::ceil(h)));
    grid.margin = float(2.0 * kSqrtHalf * cell + kMarginSlack);
    return grid;
}

// Room for `more` elements after the end; the room grows geometrically, so that appending grid after grid
// to the tables copies each element only a few times.
template <class T> void reserveMore(std::vector<T>& v, size_t more) {
    const size_t needed = v.size() + more;
    if (needed > v.capacity()) {
        v.reserve(std::max(needed, 2 * v.capacity()));
    }
}

// Runs the bands, on up to kMaxThreads threads for a large grid; every band's reason for failing is kept
// until all are joined, then the first is thrown. When the tables already have room for the grid, the first
// band, on the calling thread, appends straight to them and only the later bands' output is merged after the
// join; otherwise the second band's thread first makes that room (fresh pages cost a fault each on first
// touch) while the first band runs into its own output.
std::vector<BandOutput> runBands(const Shared& shared, size_t cellCount, const CellGridOptions& options,
                                 OwnerTables& tables, bool roomMade, const std::function<void()>& makeRoom) {
    int threads = 1;
    if (cellCount > kCellsPerThread) {
        const int wanted = options.threads > 0 ? options.threads : int(std::thread::hardware_concurrency());
        threads = std::clamp(wanted, 1, kMaxThreads);
    }
    threads = std::min(threads, shared.grid.rows);
    std::vector<BandOutput> bands(static_cast<size_t>(threads));
    if (threads == 1 || roomMade) {
        bands[0].tables = &tables;
    }
    auto bandRows = [&](int t) { return int32_t(int64_t(shared.grid.rows) * t / threads); };
    auto runOne = [&shared, &bands, &bandRows, &makeRoom](int t) {
        try {
            if (t == 1 && bands[0].tables == nullptr) {
                makeRoom();
            }
            Band(shared, bands[size_t(t)]).run(bandRows(t), bandRows(t + 1));
        } catch (...) {
            bands[size_t(t)].failure = std::current_exception();
        }
    };
    {
        // A band whose thread cannot be started runs here instead; the tables come out the same.
        std::vector<std::thread> helpers;
        helpers.reserve(size_t(threads - 1));
        int started = 1;
        try {
            for (; started < threads; ++started) {
                helpers.emplace_back(runOne, started);
            }
        } catch (const std::system_error&) {
        }
        runOne(0);
        for (int t = started; t < threads; ++t) {
            runOne(t);
        }
        for (std::thread& h : helpers) {
            h.join();
        }
    }
    for (const BandOutput& band : bands) {
        if (band.failure) {
            std::rethrow_exception(band.failure);
        }
    }
    return bands;
}

// Appends the bands' own cells and entries to the tables in band order, after the first band's when that
// one appended straight to them, else over any room made for the grid.
void appendBands(const std::vector<BandOutput>& bands, size_t cellsBefore, size_t listBefore,
                 OwnerTables& tables) {
    const size_t firstOwn = bands[0].tables != nullptr ? 1 : 0;
    if (firstOwn == 0) {
        tables.cells.resize(2 * cellsBefore);
        tables.list.resize(listBefore);
    }
    size_t cellFloats = 0, entries = 0;
    for (size_t b = firstOwn; b < bands.size(); ++b) {
        cellFloats += bands[b].cells.size();
        entries += bands[b].entries.size();
    }
    const size_t cellsEnd = tables.cells.size();
    tables.cells.resize(cellsEnd + cellFloats);
    reserveMore(tables.list, entries);
    float* cells = tables.cells.data() + cellsEnd;
    for (size_t b = firstOwn; b < bands.size(); ++b) {
        const BandOutput& band = bands[b];
        const int32_t offset = int32_t(tables.list.size());
        for (size_t i = 0; i < band.cells.size(); i += 2) {
            *cells++ = float(band.cells[i] + offset);
            *cells++ = float(band.cells[i + 1]);
        }
        tables.list.insert(tables.list.end(), band.entries.begin(), band.entries.end());
    }
}

// Every primitive's extents over all bands.
std::vector<float> combineExtents(const std::vector<BandOutput>& bands, size_t n) {
    std::vector<float> extents = emptyExtents(n);
    for (const BandOutput& band : bands) {
        for (size_t i = 0; i < n; ++i) {
            extents[4 * i + 0] = std::min(extents[4 * i + 0], band.extents[4 * i + 0]);
            extents[4 * i + 1] = std::max(extents[4 * i + 1], band.extents[4 * i + 1]);
            extents[4 * i + 2] = std::min(extents[4 * i + 2], band.extents[4 * i + 2]);
            extents[4 * i + 3] = std::max(extents[4 * i + 3], band.extents[4 * i + 3]);
        }
    }
    return extents;
}

// Every quad of the unit shrinks to the cells its primitive can win (emptied when it wins none); the cell
// grid replaces the neighbour lists.
void shrinkQuads(const std::vector<float>& extents, size_t first, size_t n, OwnerTables& tables) {
    for (size_t i = 0; i < n; ++i) {
        LocalBox& b = tables.boxes[first + i];
        const LocalBox shrunk{std::max(b.umin, extents[4 * i + 0]), std::min(b.umax, extents[4 * i + 1]),
                              std::max(b.vmin, extents[4 * i + 2]), std::min(b.vmax, extents[4 * i + 3])};
        b = (shrunk.umax > shrunk.umin && shrunk.vmax > shrunk.vmin) ? shrunk : LocalBox{};
        std::fill_n(tables.neighbours.begin() + long((first + i) * kMaxNeighbours), kMaxNeighbours, -1);
        tables.neighbourCount[first + i] = 0;
    }
}

// The unit's record: origin, 1 / cell size, columns; rows, first cell.
void writeGridRecord(const Grid& grid, size_t firstCell, float* record) {
    record[0] = grid.origin.x;
    record[1] = grid.origin.y;
    record[2] = float(1.0 / grid.cell);
    record[3] = float(grid.columns);
    record[4] = float(grid.rows);
    record[5] = float(firstCell);
    record[6] = 0.0f;
    record[7] = 0.0f;
}

} // namespace

bool buildCellGrid(const std::vector<OutlinePrimitive>& prims, size_t first, size_t end, OwnerTables& tables,
                   const CellGridOptions& options) {
    if (first >= end || prims[first].unit < 0 || prims[first].unit > kMaxUnits - 1) {
        return false;
    }
    const size_t n = end - first;
    std::vector<Work> work = chordFrames(prims, first, end);
    const Bounds area = quadsArea(work, tables.boxes, first);
    if (!(area.maxX > area.minX) || !(area.maxY > area.minY)) {
        return false;
    }
    const Grid grid = gridOver(area);
    const size_t cellCount = size_t(grid.columns) * size_t(grid.rows);
    const size_t cellsBefore = tables.cells.size() / 2;
    if (cellsBefore + cellCount > kCellBudget) {
        return false;
    }

    std::vector<Bounds> bounds(n);
    for (size_t i = 0; i < n; ++i) {
        const OutlinePrimitive& p = prims[first + i];
        work[i].halfCell = float(0.5 * grid.cell * (std::fabs(work[i].dir.x) + std::fabs(work[i].dir.y)));
        bounds[i] = {std::min(p.a.x, p.b.x) - p.bulge, std::min(p.a.y, p.b.y) - p.bulge,
                     std::max(p.a.x, p.b.x) + p.bulge, std::max(p.a.y, p.b.y) + p.bulge};
    }
    const BoundingTree tree = buildBoundingTree(bounds);
    std::vector<Slot> slots(n);
    for (size_t i = 0; i < n; ++i) {
        const int32_t local = tree.index[i];
        const OutlinePrimitive& p = prims[first + size_t(local)];
        const Vec2 ab = p.b - p.a;
        slots[i] = {bounds[size_t(local)], p.a, ab, chordLengthSquared(ab), local, p.isArc ? &p : nullptr};
    }
    const size_t listBefore = tables.list.size();
    // Room for the grid's entries at the density of the grids so far.
    const size_t perCell = cellsBefore > 0 ? listBefore / cellsBefore + 1 : 8;
    const Shared shared{work, slots, tree, grid, int32_t(first), options.stop, perCell};
    // Room for the whole budget at once: the cell array never moves while grids are appended (pages that
    // are never written cost nothing).
    if (tables.cells.capacity() < 2 * kCellBudget) {
        tables.cells.reserve(2 * kCellBudget);
    }
    const size_t listRoom = listBefore + perCell * cellCount;
    // Room for the entries of the whole cell budget at this density, taken at once: growing the list grid by
    // grid would copy it into fresh pages again and again.
    const size_t budgetRoom = listBefore + perCell * (kCellBudget - cellsBefore);
    auto makeRoom = [&tables, cellsBefore, cellCount, listRoom, budgetRoom] {
        tables.cells.resize(2 * (cellsBefore + cellCount));
        if (tables.list.capacity() < listRoom) {
            tables.list.reserve(budgetRoom);
        }
        tables.list.resize(listRoom);
    };
    std::vector<BandOutput> bands;
    try {
        bands = runBands(shared, cellCount, options, tables, tables.list.capacity() >= listRoom, makeRoom);
    } catch (...) {
        tables.cells.resize(2 * cellsBefore);
        tables.list.resize(listBefore);
        throw;
    }
    if (options.stop.raised()) {
        // The bands stopped part way: what they appended and any room made for the grid go again.
        tables.cells.resize(2 * cellsBefore);
        tables.list.resize(listBefore);
        return false;
    }

    appendBands(bands, cellsBefore, listBefore, tables);
    shrinkQuads(combineExtents(bands, n), first, n, tables);
    writeGridRecord(grid, cellsBefore, &tables.gridTable[kGridRecordFloats * size_t(prims[first].unit)]);
    tables.gridUnits += 1;
    return true;
}

} // namespace fx
