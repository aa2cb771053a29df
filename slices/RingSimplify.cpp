// Bottom-up reduction of a closed ring by least error, with a vertex grid that keeps the ring from crossing itself.
#include "slices/RingSimplify.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>

namespace fx {

namespace {

constexpr double kNegligibleError = 0.001; // px: a removal that moves the ring less than this loses no shape
constexpr int kCheckedRounds = 4;           // passes that put crossing removals off before they are let through
constexpr size_t kQueryBudget = 4096;       // grid cells plus vertices one crossing check may look at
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

// The ring's vertices bucketed by a uniform grid over its bounding box. Removed vertices stay in their bucket
// and are skipped.
class VertexGrid {
public:
    explicit VertexGrid(const std::vector<Pt>& pts) : pts_(pts) {
        const size_t n = pts.size();
        minX_ = maxX_ = pts[0].x;
        minY_ = maxY_ = pts[0].y;
        for (const Pt& p : pts) {
            minX_ = std::min(minX_, p.x);
            maxX_ = std::max(maxX_, p.x);
            minY_ = std::min(minY_, p.y);
            maxY_ = std::max(maxY_, p.y);
        }
        // About two vertices per cell.
        side_ = std::clamp(int(std::ceil(std::sqrt(double(n) / 2.0))), 1, 1024);
        scaleX_ = maxX_ > minX_ ? side_ / (maxX_ - minX_) : 0.0;
        scaleY_ = maxY_ > minY_ ? side_ / (maxY_ - minY_) : 0.0;
        start_.assign(size_t(side_) * size_t(side_) + 1, 0);
        for (const Pt& p : pts)
            ++start_[cellOf(p) + 1];
        for (size_t c = 1; c < start_.size(); ++c)
            start_[c] += start_[c - 1];
        entries_.resize(n);
        std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
        for (size_t i = 0; i < n; ++i)
            entries_[fill[cellOf(pts[i])]++] = uint32_t(i);
    }

    // Whether removing b (between a and c) could make the ring cross itself: a live vertex other than a, b and c
    // lies in the closed triangle a, b, c. Edges of a ring that does not cross itself can only reach the new side
    // a-c through such a vertex. A flat triangle never blocks; a check that outgrows its budget does.
    bool blocksRemoval(uint32_t a, uint32_t b, uint32_t c, const std::vector<uint8_t>& alive) const {
        const Pt pa = pts_[a], pb = pts_[b], pc = pts_[c];
        const double turn = cross(pa, pb, pc);
        if (turn == 0.0)
            return false;
        const int x0 = cellX(std::min({pa.x, pb.x, pc.x})), x1 = cellX(std::max({pa.x, pb.x, pc.x}));
        const int y0 = cellY(std::min({pa.y, pb.y, pc.y})), y1 = cellY(std::max({pa.y, pb.y, pc.y}));
        size_t spent = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const size_t cell = size_t(y) * size_t(side_) + size_t(x);
                spent += 1 + (start_[cell + 1] - start_[cell]);
                if (spent > kQueryBudget)
                    return true;
                for (uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
                    const uint32_t q = entries_[k];
                    if (!alive[q] || q == a || q == b || q == c)
                        continue;
                    const Pt pq = pts_[q];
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
    int cellX(double x) const { return std::clamp(int((x - minX_) * scaleX_), 0, side_ - 1); }
    int cellY(double y) const { return std::clamp(int((y - minY_) * scaleY_), 0, side_ - 1); }
    size_t cellOf(Pt p) const { return size_t(cellY(p.y)) * size_t(side_) + size_t(cellX(p.x)); }

    const std::vector<Pt>& pts_;
    double minX_, maxX_, minY_, maxY_;
    double scaleX_, scaleY_;
    int side_;
    std::vector<uint32_t> start_;   // cell c holds entries_[start_[c]] up to entries_[start_[c + 1]]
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
    const VertexGrid grid(pts);

    // How far the ring may move when point i goes: its distance from the side that replaces its two, plus the
    // most the points already gone from either of those two sides lie away from them. An upper bound of the
    // true error that needs no walk over the points gone.
    std::vector<double> sideError(n, 0.0); // for the side from point i to the next kept one
    auto removalError = [&](uint32_t i) {
        const Pt a = pts[prev[i]], b = pts[i], c = pts[next[i]];
        const double dx = c.x - a.x, dy = c.y - a.y;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0.0 ? std::clamp(((b.x - a.x) * dx + (b.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
        return std::hypot(b.x - a.x - t * dx, b.y - a.y - t * dy) + std::max(sideError[prev[i]], sideError[i]);
    };

    std::vector<Candidate> storage;
    storage.reserve(n * 2);
    std::priority_queue<Candidate, std::vector<Candidate>, ComesLater> heap(ComesLater(), std::move(storage));
    auto push = [&](uint32_t i) { heap.push(Candidate{removalError(i), i, ++stamp[i]}); };
    for (uint32_t i = 0; i < n; ++i)
        push(i);

    size_t live = n;
    bool checked = true;      // removals that could cross the ring are put off
    bool progressed = false;  // a point went since the heap was last filled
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
        if (checked && grid.blocksRemoval(a, i, c, alive))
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
