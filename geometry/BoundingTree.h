// A bounding-box tree over a fixed set of boxes: leaves of at most four, median split on the longer side.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fx {

struct Bounds {
    float minX = 1e30f;
    float minY = 1e30f;
    float maxX = -1e30f;
    float maxY = -1e30f;
};

struct TreeNode {
    Bounds bounds;
    int32_t left = -1; // both children -1 for a leaf
    int32_t right = -1;
    int32_t first = 0; // a leaf's entries in the index array
    int32_t count = 0; // 0 for an inner node
};

struct BoundingTree {
    std::vector<TreeNode> nodes; // node 0 is the root
    std::vector<int32_t> index;  // positions into the boxes the tree was built over
};

BoundingTree buildBoundingTree(const std::vector<Bounds>& boxes);

// Squared distance from a point to a box, 0 inside it.
inline float distanceSquaredToBounds(const Bounds& b, float x, float y) {
    const float dx = std::max(std::max(x - b.maxX, b.minX - x), 0.0f);
    const float dy = std::max(std::max(y - b.maxY, b.minY - y), 0.0f);
    return dx * dx + dy * dy;
}

inline bool overlaps(const Bounds& a, const Bounds& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// Calls visit(i) for every box i that overlaps the query box.
template <class Visit>
void forEachOverlap(const BoundingTree& tree, const std::vector<Bounds>& boxes, const Bounds& query,
                    Visit visit) {
    if (tree.nodes.empty()) {
        return;
    }
    int32_t stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const TreeNode& node = tree.nodes[size_t(stack[--top])];
        if (!overlaps(node.bounds, query)) {
            continue;
        }
        if (node.left < 0) {
            for (int32_t i = node.first; i < node.first + node.count; ++i) {
                const int32_t e = tree.index[size_t(i)];
                if (overlaps(boxes[size_t(e)], query)) {
                    visit(e);
                }
            }
            continue;
        }
        stack[top++] = node.right;
        stack[top++] = node.left;
    }
}

} // namespace fx
