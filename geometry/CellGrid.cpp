// Cell grids: per square cell, every primitive that is nearest to some point of the cell.
#include "geometry/CellGrid.h"

#include "geometry/BoundingTree.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>

namespace fx {
namespace {

constexpr double kTargetCells = 49152.0;
constexpr size_t kCellBudget = 0x100000;
constexpr size_t kCellsPerThread = 4095;
constexpr int kMaxThreads = 8;

struct Work {
    const OutlinePrimitive* prim;
    Vec2 a;
    Vec2 dir; // unit chord direction
    Vec2 n;   // its left normal
    float halfCell;
};

struct Grid {
    Vec2 origin;
    double cell = 1.0;
    int32_t columns = 1;
    int32_t rows = 1;
    float margin = 0.0f; // a cell's diagonal plus 0.05 px
};

struct BandOutput {
    std::exception_ptr failure; // what stopped a band on its own thread, handed on after the join
    std::vector<int32_t> cells; // (first entry, count) pairs, first relative to this band's entries
    std::vector<int32_t> entries;
    std::vector<float> extents; // per primitive: smallest and largest along, smallest and largest across
};

struct Shared {
    const std::vector<Work>& work;
    const std::vector<Bounds>& bounds;
    const BoundingTree& tree;
    const Grid& grid;
    int32_t first; // index of the unit's first primitive in the whole list
};

struct Found {
    float d;
    int32_t local;
};

float nearestDistance(const std::vector<Work>& work, Vec2 c, int32_t& nearest) {
    float f = 1e30f;
    for (size_t i = 0; i < work.size(); ++i) {
        const float d = primitiveDistance(*work[i].prim, c);
        if (d < f) {
            f = d;
            nearest = int32_t(i);
        }
    }
    return f;
}

// Squared distance between a point set's bounding box (here a run of cell centres) and a box.
float distanceSquaredBetween(const Bounds& a, const Bounds& b) {
    const float dx = std::max(std::max(a.minX - b.maxX, b.minX - a.maxX), 0.0f);
    const float dy = std::max(std::max(a.minY - b.maxY, b.minY - a.maxY), 0.0f);
    return dx * dx + dy * dy;
}

// A cell lists the primitives within its limit (the distance to the previous cell's nearest primitive plus
// the margin) and within the margin of its own nearest one, in the order a depth first walk of the tree meets
// them. A run of cells shares one walk that reaches at least as far as each cell's limit (a cell whose limit
// reaches further walks on its own); every cell then filters that walk's primitives, which keep their order.
void runBand(const Shared& s, int32_t rowBegin, int32_t rowEnd, BandOutput& out) {
    constexpr int32_t kRun = 8;
    const size_t n = s.work.size();
    out.extents.assign(4 * n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        out.extents[4 * i + 0] = 1e30f;
        out.extents[4 * i + 1] = -1e30f;
        out.extents[4 * i + 2] = 1e30f;
        out.extents[4 * i + 3] = -1e30f;
    }
    out.cells.reserve(size_t(rowEnd - rowBegin) * size_t(s.grid.columns) * 2);
    std::vector<Found> found;
    std::vector<int32_t> walked;
    std::vector<int32_t> stack;
    stack.reserve(64);
    std::vector<int32_t> own;
    // Depth first, in tree order: the primitives whose bounds lie within `reach` of the region.
    auto walk = [&](const Bounds& region, float reach, std::vector<int32_t>& into) {
        into.clear();
        stack.clear();
        stack.push_back(0);
        while (!stack.empty()) {
            const TreeNode& node = s.tree.nodes[size_t(stack.back())];
            stack.pop_back();
            if (std::sqrt(distanceSquaredBetween(region, node.bounds)) > reach) {
                continue;
            }
            if (node.left >= 0) {
                stack.push_back(node.right);
                stack.push_back(node.left);
                continue;
            }
            for (int32_t i = node.first; i < node.first + node.count; ++i) {
                const int32_t e = s.tree.index[size_t(i)];
                if (std::sqrt(distanceSquaredBetween(region, s.bounds[size_t(e)])) <= reach) {
                    into.push_back(e);
                }
            }
        }
    };
    Vec2 centres[kRun];
    float limits[kRun];
    int32_t rowHint = -1; // nearest of the first cell of the previous row
    for (int32_t y = rowBegin; y < rowEnd; ++y) {
        int32_t hint = rowHint;
        const float cy = float(double(s.grid.origin.y) + (y + 0.5) * s.grid.cell);
        for (int32_t x0 = 0; x0 < s.grid.columns; x0 += kRun) {
            const int32_t runLength = std::min(kRun, s.grid.columns - x0);
            // The shared walk reaches as far as the run's hint (the nearest of the cell before the run) asks.
            int32_t guess = hint;
            float widest = 0.0f;
            for (int32_t r = 0; r < runLength; ++r) {
                const Vec2 c{float(double(s.grid.origin.x) + (x0 + r + 0.5) * s.grid.cell), cy};
                centres[r] = c;
                const float f = guess >= 0 ? primitiveDistance(*s.work[size_t(guess)].prim, c)
                                           : nearestDistance(s.work, c, guess);
                limits[r] = f + s.grid.margin;
                widest = std::max(widest, limits[r]);
            }
            walk(Bounds{centres[0].x, cy, centres[runLength - 1].x, cy}, widest, walked);
            for (int32_t r = 0; r < runLength; ++r) {
                const Vec2 c = centres[r];
                // Each cell's own limit, from the nearest primitive of the cell just before it; a limit
                // beyond the shared walk's reach gets a walk of its own.
                float limit = limits[0];
                if (r > 0) {
                    limit = (hint >= 0 ? primitiveDistance(*s.work[size_t(hint)].prim, c)
                                       : nearestDistance(s.work, c, hint)) +
                            s.grid.margin;
                }
                const std::vector<int32_t>* met = &walked;
                if (limit > widest) {
                    walk(Bounds{c.x, c.y, c.x, c.y}, limit, own);
                    met = &own;
                }
                found.clear();
                for (int32_t e : *met) {
                    // Distances, not their squares: a square rounds differently from the distance it stands
                    // for, and a primitive exactly at the limit belongs to the cell.
                    if (std::sqrt(distanceSquaredToBounds(s.bounds[size_t(e)], c.x, c.y)) > limit) {
                        continue;
                    }
                    const float d = primitiveDistance(*s.work[size_t(e)].prim, c);
                    if (d <= limit) {
                        found.push_back({d, e});
                    }
                }
                const int32_t start = int32_t(out.entries.size());
                if (found.empty()) {
                    out.cells.push_back(start);
                    out.cells.push_back(0);
                    hint = -1;
                } else {
                    Found best = found[0];
                    for (const Found& f2 : found) {
                        if (f2.d < best.d || (f2.d == best.d && f2.local < best.local)) {
                            best = f2;
                        }
                    }
                    const float keep = best.d + s.grid.margin;
                    for (const Found& f2 : found) {
                        if (f2.d > keep) {
                            continue;
                        }
                        out.entries.push_back(s.first + f2.local);
                        const Work& w = s.work[size_t(f2.local)];
                        const Vec2 rel = c - w.a;
                        const float u = dot(rel, w.dir), v = dot(rel, w.n);
                        float* ext = &out.extents[4 * size_t(f2.local)];
                        ext[0] = std::min(ext[0], u - w.halfCell);
                        ext[1] = std::max(ext[1], u + w.halfCell);
                        ext[2] = std::min(ext[2], v - w.halfCell);
                        ext[3] = std::max(ext[3], v + w.halfCell);
                    }
                    out.cells.push_back(start);
                    out.cells.push_back(int32_t(out.entries.size()) - start);
                    hint = best.local;
                }
                if (x0 + r == 0) {
                    rowHint = hint;
                }
            }
        }
    }
}

} // namespace

bool buildCellGrid(const std::vector<OutlinePrimitive>& prims, size_t first, size_t end, EdgeTables& tables,
                   const CellGridOptions& options) {
    if (first >= end || prims[first].unit < 0 || prims[first].unit > kMaxUnits - 1) {
        return false;
    }
    const size_t n = end - first;
    std::vector<Work> work(n);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t i = 0; i < n; ++i) {
        const OutlinePrimitive& p = prims[first + i];
        const float len = std::max(length(p.b - p.a), 0.0001f);
        Work& w = work[i];
        w.prim = &p;
        w.a = p.a;
        w.dir = {(p.b.x - p.a.x) / len, (p.b.y - p.a.y) / len};
        w.n = {-w.dir.y, w.dir.x};
        const LocalBox& b = tables.boxes[first + i];
        for (float u : {b.umin, b.umax}) {
            for (float v : {b.vmin, b.vmax}) {
                const Vec2 q = p.a + w.dir * u + w.n * v;
                x0 = std::min(x0, q.x);
                y0 = std::min(y0, q.y);
                x1 = std::max(x1, q.x);
                y1 = std::max(y1, q.y);
            }
        }
    }
    if (!(x1 > x0) || !(y1 > y0)) {
        return false;
    }
    Grid grid;
    grid.origin = {x0 - 1.0f, y0 - 1.0f};
    double W = double(x1) - double(x0) + 2.0;
    double H = double(y1) - double(y0) + 2.0;
    double R = std::sqrt(W * H / kTargetCells);
    if (R > 1.0) {
        W /= R;
        H /= R;
    } else {
        R = 1.0;
    }
    grid.cell = R;
    grid.columns = std::max(1, int32_t(std::ceil(W)));
    grid.rows = std::max(1, int32_t(std::ceil(H)));
    const size_t cellCount = size_t(grid.columns) * size_t(grid.rows);
    const size_t cellsBefore = tables.cells.size() / 2;
    if (cellsBefore + cellCount > kCellBudget) {
        return false;
    }
    tables.gridUnits += 1;
    grid.margin = float(2.0 * 0.70710677 * R + 0.05);

    std::vector<Bounds> bounds(n);
    for (size_t i = 0; i < n; ++i) {
        const OutlinePrimitive& p = prims[first + i];
        work[i].halfCell = float(0.5 * R * (std::fabs(work[i].dir.x) + std::fabs(work[i].dir.y)));
        bounds[i] = {std::min(p.a.x, p.b.x) - p.bulge, std::min(p.a.y, p.b.y) - p.bulge,
                     std::max(p.a.x, p.b.x) + p.bulge, std::max(p.a.y, p.b.y) + p.bulge};
    }
    const BoundingTree tree = buildBoundingTree(bounds);

    int threads = 1;
    if (cellCount > kCellsPerThread) {
        const int wanted = options.threads > 0 ? options.threads : int(std::thread::hardware_concurrency());
        threads = std::clamp(wanted, 1, kMaxThreads);
    }
    threads = std::min(threads, grid.rows);
    const Shared shared{work, bounds, tree, grid, int32_t(first)};
    std::vector<BandOutput> bands(static_cast<size_t>(threads));
    auto bandRows = [&](int t) { return int32_t(int64_t(grid.rows) * t / threads); };
    // A band that fails keeps its reason until every thread is joined.
    auto runOne = [&shared, &bands, &bandRows](int t) {
        try {
            runBand(shared, bandRows(t), bandRows(t + 1), bands[size_t(t)]);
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

    std::vector<float> extents(4 * n);
    for (size_t i = 0; i < n; ++i) {
        extents[4 * i + 0] = 1e30f;
        extents[4 * i + 1] = -1e30f;
        extents[4 * i + 2] = 1e30f;
        extents[4 * i + 3] = -1e30f;
    }
    tables.cells.reserve(tables.cells.size() + 2 * cellCount);
    for (const BandOutput& band : bands) {
        const int32_t offset = int32_t(tables.list.size());
        for (size_t i = 0; i < band.cells.size(); i += 2) {
            tables.cells.push_back(float(band.cells[i] + offset));
            tables.cells.push_back(float(band.cells[i + 1]));
        }
        for (int32_t e : band.entries) {
            tables.list.push_back(float(e));
        }
        for (size_t i = 0; i < n; ++i) {
            extents[4 * i + 0] = std::min(extents[4 * i + 0], band.extents[4 * i + 0]);
            extents[4 * i + 1] = std::max(extents[4 * i + 1], band.extents[4 * i + 1]);
            extents[4 * i + 2] = std::min(extents[4 * i + 2], band.extents[4 * i + 2]);
            extents[4 * i + 3] = std::max(extents[4 * i + 3], band.extents[4 * i + 3]);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        LocalBox& b = tables.boxes[first + i];
        const LocalBox shrunk{std::max(b.umin, extents[4 * i + 0]), std::min(b.umax, extents[4 * i + 1]),
                              std::max(b.vmin, extents[4 * i + 2]), std::min(b.vmax, extents[4 * i + 3])};
        b = (shrunk.umax > shrunk.umin && shrunk.vmax > shrunk.vmin) ? shrunk : LocalBox{};
        std::fill_n(tables.neighbours.begin() + long((first + i) * kMaxNeighbours), kMaxNeighbours, -1);
        tables.neighbourCount[first + i] = 0;
    }
    float* record = &tables.gridTable[8 * size_t(prims[first].unit)];
    record[0] = grid.origin.x;
    record[1] = grid.origin.y;
    record[2] = float(1.0 / R);
    record[3] = float(grid.columns);
    record[4] = float(grid.rows);
    record[5] = float(cellsBefore);
    record[6] = 0.0f;
    record[7] = 0.0f;
    return true;
}

} // namespace fx
