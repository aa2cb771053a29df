// Building the bounding-box tree shared by the neighbour search and the cell grid.
#include "geometry/BoundingTree.h"

#include <algorithm>
#include <cmath>

namespace fx {
namespace {

// Builds the tree by recursion over ranges of tree.index, a permutation of box positions; the
// boxes themselves never move. Each call bounds its range, appends its node, then becomes a leaf
// or splits at the median. A parent is appended before its children, so the root is node 0, and an
// empty input still gives one empty leaf.
struct Builder {
    const std::vector<Bounds>& boxes;
    BoundingTree& tree;

    int32_t build(int32_t first, int32_t count) {
        Bounds b;
        for (int32_t i = first; i < first + count; ++i) {
            const Bounds& e = boxes[size_t(tree.index[size_t(i)])];
            b.minX = std::min(b.minX, e.minX);
            b.minY = std::min(b.minY, e.minY);
            b.maxX = std::max(b.maxX, e.maxX);
            b.maxY = std::max(b.maxY, e.maxY);
        }
        const int32_t self = int32_t(tree.nodes.size());
        TreeNode node;
        node.bounds = b;
        tree.nodes.push_back(node);
        if (count <= 4) {
            tree.nodes[size_t(self)].first = first;
            tree.nodes[size_t(self)].count = count;
            return self;
        }
        // Five boxes split into 2 and 3, so a split never leaves an empty side.
        const int32_t half = count / 2;
        const bool alongX = (b.maxX - b.minX) >= (b.maxY - b.minY);
        auto begin = tree.index.begin() + first;
        std::nth_element(begin, begin + half, begin + count, [&](int32_t p, int32_t q) {
            const Bounds& bp = boxes[size_t(p)];
            const Bounds& bq = boxes[size_t(q)];
            // Sums of the two edges order boxes as their centres would, without halving.
            return alongX ? (bp.minX + bp.maxX) < (bq.minX + bq.maxX)
                          : (bp.minY + bp.maxY) < (bq.minY + bq.maxY);
        });
        const int32_t left = build(first, half);
        const int32_t right = build(first + half, count - half);
        // Reached by index because the recursion may reallocate the nodes: ten boxes make 7 nodes
        // with only 6 reserved.
        tree.nodes[size_t(self)].left = left;
        tree.nodes[size_t(self)].right = right;
        return self;
    }
};

} // namespace

BoundingTree buildBoundingTree(const std::vector<Bounds>& boxes) {
    BoundingTree tree;
    tree.index.resize(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        tree.index[i] = int32_t(i);
    }
    tree.nodes.reserve(boxes.size() / 2 + 1);
    Builder{boxes, tree}.build(0, int32_t(boxes.size()));
    return tree;
}

} // namespace fx
