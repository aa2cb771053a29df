// The immutable snapshot of the host's Advanced Output slices, shared by reference-counted handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fx {

// Most points a slice outline holds; the reader simplifies longer outlines down to it.
constexpr size_t kMaxSlicePoints = 256;

// One slice outline in the host's composition pixels (x right, y down from the top edge).
struct Slice {
    std::string name;          // never empty once read
    int32_t screen = 0;        // 1-based screen number
    bool enabled = true;       // the slice's "Enabled" parameter
    bool isRect = false;       // exactly four points forming a rectangle
    std::vector<float> points; // x0, y0, x1, y1, ... in file order; 3 to kMaxSlicePoints points
};

struct SliceSet {
    std::vector<Slice> slices; // at most 4096, in file order
    float compWidth = 0.0f;    // 0 when the preset gives no composition size
    float compHeight = 0.0f;
    int32_t screenCount = 0;
    std::string presetFile; // "presetFile" attribute of the last ScreenSetup that has one
    std::string sourcePath; // file the set was read from; empty when not read from a file
    int32_t version = 0;    // generation stamped by the loader on publication
};

// Published sets are never written again; readers hold them as long as they like.
using SliceSetHandle = std::shared_ptr<const SliceSet>;

// Same content as the loader decides it before publishing: slices, composition size and source file.
bool sameContent(const SliceSet& a, const SliceSet& b);

} // namespace fx
