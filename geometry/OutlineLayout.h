// Which closed outlines are drawn and where they lie in the output.
#pragma once

#include "geometry/GeometryRequest.h"
#include "geometry/Outline.h"
#include "slices/SliceSet.h"

#include <string>
#include <vector>

namespace fx {

struct OutlineLayout {
    std::vector<Outline> outlines; // 1 to 1024, in drawing order
    std::vector<OutlineBox> boxes; // one per outline
};

// The lower-cased, trimmed name fragments of a "Name Filter" text; empty when there is no name test.
std::vector<std::string> parseNameFilter(const std::string& filter);

// Indices into set.slices of the slices drawn, in set order.
std::vector<int32_t> selectSlices(const SliceSet& set, int32_t screen, int32_t sliceFrom, int32_t sliceTo,
                                  const std::string& nameFilter);

// Drops points closer than 0.05 px to the last kept one, then closing points near the first.
void cleanOutline(Ring& points);

// Shoelace area in double precision; positive for a counter-clockwise ring (y up).
double signedArea(const Ring& points);

// The outlines of the request's source (falling back to the full frame) and one box per outline.
OutlineLayout layoutOutlines(const GeometryRequest& request, const SliceSet* set);

} // namespace fx
