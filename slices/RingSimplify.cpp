// Bottom-up reduction of a closed ring by least error, with a vertex grid that keeps the ring from crossing
// itself.
#include "slices/RingSimplify.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <utility>

namespace fx {

namespace {

constexpr double kNegligibleError = 0.001; // px: a removal that moves the ring less than this loses no shape
constexpr int kCheckedRounds = 4;    // passes that put crossing removals off before they are let through
constexpr size_t kQueryBudget = 256; // grid cells plus vertices one crossing check may look at
constexpr size_t kMaxRingPoints = size_t(1) << 30; // indices are 32-bit; callers cap rings far below this

struct Pt {
    double x;
    double y;
};

// Twice the signed area of the triangle o, a, b: positive when it turns counter-clockwise in x-right, y-up.
double cross(Pt o, Pt a, Pt b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

struct Candidate {
    double error;
    uint32_t index;
    uint32_t stamp; // matches the point's stamp while this is its latest entry
};

// Heap order: the least error first, the lowest index among equal errors, so that the result never depends on
// the heap's inner order.
struct ComesLater {
    bool operator()(const Candidate& a, const Candidate& b) const {
        if (a.error != b.error)
            return a.error > b.error;
        return a.index > b.index;
    }
};

// The live vertices bucketed by square cells about twice the ring's mean side, stored sparsely: the cells
// that hold vertices, sorted by key, each with its run of vertex indices. Vertices removed since the last
// build stay in their cell and are skipped; the simplification builds it afresh whenever the ring has halved,
// so cells keep pace with the growing sides and hold a few vertices each.
class VertexGrid {
public:
    void build(const std::vector<Pt>& pts, const std::vector<uint32_t>& next,
               const std::vector<uint8_t>& alive, size_t live) {
        double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL, perimeter = 0.0;
        for (size_t i = 0; i < pts.size(); ++i) {
            if (!alive[i])
                continue;
            const Pt p = pts[i], q = pts[next[i]];
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
            perimeter += std::hypot(q.x - p.x, q.y - p.y);
        }
        originX_ = minX;
        originY_ = minY;
        // Cells no finer than 2^-30 of the extent, so cell numbers fit in 32 bits.
        const double extent = std::max(maxX - minX, maxY - minY);
        cell_ = std::max(2.0 * perimeter / double(live), extent / double(1 << 30));
        if (!(cell_ > 0.0) || !std::isfinite(cell_))
            cell_ = 1.0;
        std::vector<std::pair<uint64_t, uint32_t>> keyed;
        keyed.reserve(live);
        for (size_t i = 0; i < pts.size(); ++i) {
            if (alive[i])
                keyed.emplace_back(keyOf(cellX(pts[i].x), cellY(pts[i].y)), uint32_t(i));
        }
        std::sort(keyed.begin(), keyed.end());
        keys_.clear();
        starts_.clear();
        entries_.resize(keyed.size());
        for (size_t k = 0; k < keyed.size(); ++k) {
            if (k == 0 || keyed[k].first != keyed[k - 1].first) {
                keys_.push_back(keyed[k].first);
                starts_.push_back(uint32_t(k));
            }
            entries_[k] = keyed[k].second;
        }
        starts_.push_back(uint32_t(keyed.size()));
    }

    // Whether removing b (between a and c) could make the ring cross itself: a live vertex other than a, b
    // and c lies in the closed triangle a, b, c. Sides of a ring that does not cross itself can only reach
    // the new side a-c through such a vertex. A flat triangle never blocks; a check that outgrows its budget
    // does.
    bool blocksRemoval(const std::vector<Pt>& pts, uint32_t a, uint32_t b, uint32_t c,
                       const std::vector<uint8_t>& alive) const {
        const Pt pa = pts[a], pb = pts[b], pc = pts[c];
        const double turn = cross(pa, pb, pc);
        if (turn == 0.0)
            return false;
        const int64_t x0 = cellX(std::min({pa.x, pb.x, pc.x})), x1 = cellX(std::max({pa.x, pb.x, pc.x}));
        const int64_t y0 = cellY(std::min({pa.y, pb.y, pc.y})), y1 = cellY(std::max({pa.y, pb.y, pc.y}));
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > int64_t(kQueryBudget))
            return true;
        size_t spent = 0;
        for (int64_t y = y0; y <= y1; ++y) {
            for (int64_t x = x0; x <= x1; ++x) {
                const uint64_t key = keyOf(x, y);
                const auto found = std::lower_bound(keys_.begin(), keys_.end(), key);
                ++spent;
                if (found == keys_.end() || *found != key)
                    continue;
                const size_t cell = size_t(found - keys_.begin());
                spent += starts_[cell + 1] - starts_[cell];
                if (spent > kQueryBudget)
                    return true;
                for (uint32_t k = starts_[cell]; k < starts_[cell + 1]; ++k) {
                    const uint32_t q = entries_[k];
                    if (!alive[q] || q == a || q == b || q == c)
                        continue;
                    const Pt pq = pts[q];
                    // A vertex on a or c only touches the ring where it already touches.
                    if ((pq.x == pa.x && pq.y == pa.y) || (pq.x == pc.x && pq.y == pc.y))
                        continue;
                    const double d1 = cross(pa, pb, pq), d2 = cross(pb, pc, pq), d3 = cross(pc, pa, pq);
                    const bool inside = turn > 0.0 ? (d1 >= 0.0 && d2 >= 0.0 && d3 >= 0.0)
                                                   : (d1 <= 0.0 && d2 <= 0.0 && d3 <= 0.0);
                    if (inside)
                        return true;
                }
            }
        }
        return false;
    }

private:
    int64_t cellX(double x) const {
        return std::clamp(int64_t((x - originX_) / cell_), int64_t(0), kMaxCell);
    }
    int64_t cellY(double y) const {
        return std::clamp(int64_t((y - originY_) / cell_), int64_t(0), kMaxCell);
    }
    static uint64_t keyOf(int64_t x, int64_t y) { return (uint64_t(y) << 32) | uint64_t(x); }

    static constexpr int64_t kMaxCell = (int64_t(1) << 31) - 1;
    double originX_ = 0.0, originY_ = 0.0, cell_ = 1.0;
    std::vector<uint64_t> keys_;    // the cells that hold vertices, ascending
    std::vector<uint32_t> starts_;  // cell k holds entries_[starts_[k]] up to entries_[starts_[k + 1]]
    std::vector<uint32_t> entries_; // vertex indices, cell by cell
};

} // namespace

std::vector<float> simplifyRing(const std::vector<float>& ring, size_t maxPoints) {
    const size_t target = std::max<size_t>(maxPoints, 3);
    const size_t n = std::min(ring.size() / 2, kMaxRingPoints);
    if (n <= target)
        return ring;

    std::vector<Pt> pts(n);
    std::vector<uint32_t> prev(n), next(n), stamp(n, 0);
    std::vector<uint8_t> alive(n, 1);
    for (size_t i = 0; i < n; ++i) {
        pts[i] = Pt{ring[2 * i], ring[2 * i + 1]};
        prev[i] = uint32_t(i == 0 ? n - 1 : i - 1);
        next[i] = uint32_t(i + 1 == n ? 0 : i + 1);
    }
    VertexGrid grid;
    grid.build(pts, next, alive, n);
    size_t builtFor = n; // live points when the grid was last built

    // How far the ring may move when point i goes: its distance from the side that replaces its two, plus the
    // most the points already gone from either of those two sides lie away from them. An upper bound of the
    // true error that needs no walk over the points gone.
    std::vector<double> sideError(n, 0.0); // for the side from point i to the next kept one
    auto removalError = [&](uint32_t i) {
        const Pt a = pts[prev[i]], b = pts[i], c = pts[next[i]];
        const double dx = c.x - a.x, dy = c.y - a.y;
        const double len2 = dx * dx + dy * dy;
        const double t =
            len2 > 0.0 ? std::clamp(((b.x - a.x) * dx + (b.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
        return std::hypot(b.x - a.x - t * dx, b.y - a.y - t * dy) +
               std::max(sideError[prev[i]], sideError[i]);
    };

    std::vector<Candidate> storage;
    storage.reserve(n * 2);
    std::priority_queue<Candidate, std::vector<Candidate>, ComesLater> heap(ComesLater(), std::move(storage));
    auto push = [&](uint32_t i) { heap.push(Candidate{removalError(i), i, ++stamp[i]}); };
    for (uint32_t i = 0; i < n; ++i)
        push(i);

    size_t live = n;
    bool checked = true;     // removals that could cross the ring are put off
    bool progressed = false; // a point went since the heap was last filled
    int round = 0;
    while (live > 3) {
        if (heap.empty()) {
            if (live <= target)
                break;
            // Every point left was put off: give them another pass while passes still remove something, then
            // let crossings through rather than keep too many points.
            ++round;
            if (!progressed || round >= kCheckedRounds)
                checked = false;
            progressed = false;
            for (uint32_t i = 0; i < n; ++i) {
                if (alive[i])
                    push(i);
            }
            continue;
        }
        const Candidate top = heap.top();
        if (!alive[top.index] || top.stamp != stamp[top.index]) {
            heap.pop();
            continue;
        }
        // Within the budget only points that carry no shape go on.
        if (live <= target && top.error >= kNegligibleError)
            break;
        heap.pop();
        const uint32_t i = top.index, a = prev[i], c = next[i];
        if (checked && live * 2 <= builtFor) {
            grid.build(pts, next, alive, live);
            builtFor = live;
        }
        if (checked && grid.blocksRemoval(pts, a, i, c, alive))
            continue; // comes back when a neighbour goes, or in the next pass
        alive[i] = 0;
        --live;
        next[a] = c;
        prev[c] = a;
        progressed = true;
        sideError[a] = top.error;
        push(a);
        push(c);
    }

    std::vector<float> out;
    out.reserve(live * 2);
    for (size_t i = 0; i < n; ++i) {
        if (alive[i]) {
            out.push_back(ring[2 * i]);
            out.push_back(ring[2 * i + 1]);
        }
    }
    return out;
}

} // namespace fx
