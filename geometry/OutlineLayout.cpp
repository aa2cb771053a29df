// Outline selection: slices of the preset, a grid of cells or the whole frame.
#include "geometry/OutlineLayout.h"

#include <algorithm>
#include <cmath>

namespace fx {
namespace {

// Turns a request into closed outlines in view pixels with y up, and gives each one a centred box
// with an axis. Slices are filtered, scaled from composition to view size, flipped and cleaned; a
// grid is computed directly; anything that yields no outline falls back to one rectangle over the
// whole view. Boxes are made last, in outline order, so an index means the same outline in both
// lists.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

float distance(Vec2 a, Vec2 b) {
    return length(a - b);
}

// The points run clockwise with y up, so signedArea is negative for them. The first edge is the
// top one, which makes boxOf's axis point right.
Outline rectangle(float left, float top, float right, float bottom) {
    Outline o;
    o.points = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    o.isRect = true;
    return o;
}

void layoutSlices(const GeometryRequest& request, const SliceSet& set, std::vector<Outline>& out) {
    const float vw = float(request.viewWidth);
    const float vh = float(request.viewHeight);
    // A composition size of 1 or less counts as unset; the view size then stands in, giving a
    // scale of 1 and no division by zero.
    const float cw = set.compWidth > 1.0f ? set.compWidth : vw;
    const float ch = set.compHeight > 1.0f ? set.compHeight : vh;
    for (int32_t index :
         selectSlices(set, request.screen, request.sliceFrom, request.sliceTo, request.nameFilter)) {
        const Slice& slice = set.slices[size_t(index)];
        Outline o;
        o.points.reserve(slice.points.size() / 2);
        // Points are a flat x, y list; an odd value at the end is ignored.
        for (size_t i = 0; i + 1 < slice.points.size(); i += 2) {
            // Slice y runs downwards and is flipped. From a 1920 x 1080 composition to a 960 x 540
            // view, (480, 270) becomes (240, 405).
            o.points.push_back({slice.points[i] * vw / cw, (ch - slice.points[i + 1]) * vh / ch});
        }
        // Runs after scaling, so its 0.05 limit is in view pixels.
        cleanOutline(o.points);
        if (o.points.size() < 3 || std::fabs(signedArea(o.points)) < 1.0) {
            continue;
        }
        // Cleaning may have removed a corner, and a rectangle must still have all four for boxOf.
        o.isRect = o.points.size() == 4 && slice.isRect;
        out.push_back(std::move(o));
        if (out.size() >= size_t(kMaxOutlines)) {
            return;
        }
    }
}

void layoutGrid(const GeometryRequest& request, std::vector<Outline>& out) {
    const float vw = float(request.viewWidth);
    const float vh = float(request.viewHeight);
    const int cols = std::clamp(request.gridColumns, 1, 64);
    const int rows = std::clamp(request.gridRows, 1, 64);
    float gap = request.gridGap > 0.0f ? request.gridGap : 0.0f; // also for a value that is not a number
    // There is a gap on both outer sides as well: a 1000 px view with 4 columns and a gap of 10
    // leaves (1000 - 50) / 4 = 237.5 px per cell.
    float cw = (vw - float(cols + 1) * gap) / float(cols);
    float ch = 0.0f;
    // Cells under 2 px, or negative ones from a gap too large for the view, drop the gap in both
    // directions, so the cells tile the view.
    if (cw < 2.0f) {
        gap = 0.0f;
        cw = vw / float(cols);
        ch = vh / float(rows);
    } else {
        ch = (vh - float(rows + 1) * gap) / float(rows);
        if (ch < 2.0f) {
            gap = 0.0f;
            cw = vw / float(cols);
            ch = vh / float(rows);
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // 64 x 64 cells would exceed the limit; the lowest rows are the ones left out.
            if (out.size() >= size_t(kMaxOutlines)) {
                return;
            }
            // Row 0 is at the top, and y falls as the row number grows.
            const float top = vh - gap - float(r) * (gap + ch);
            const float left = gap + float(c) * (gap + cw);
            out.push_back(rectangle(left, top, left + cw, top - ch));
        }
    }
}

// A rectangle keeps its rotation, with the axis along its first edge; other shapes get the upright
// bounds of their points.
OutlineBox boxOf(const Outline& o) {
    OutlineBox box;
    if (o.isRect && o.points.size() == 4) {
        const Vec2* p = o.points.data();
        box.centre = {(p[0].x + p[1].x + p[2].x + p[3].x) / 4.0f, (p[0].y + p[1].y + p[2].y + p[3].y) / 4.0f};
        const float s = distance(p[1], p[0]);
        // The lower bound keeps the division finite when the first two points coincide.
        box.axis = (p[1] - p[0]) * (1.0f / std::max(s, 0.0001f));
        box.half = {s / 2.0f, distance(p[2], p[1]) / 2.0f};
        return box;
    }
    Vec2 lo{1e30f, 1e30f};
    Vec2 hi{-1e30f, -1e30f};
    for (Vec2 p : o.points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    box.centre = {(lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f};
    box.axis = {1.0f, 0.0f};
    box.half = {(hi.x - lo.x) / 2.0f, (hi.y - lo.y) / 2.0f};
    return box;
}

} // namespace

std::vector<std::string> parseNameFilter(const std::string& filter) {
    std::vector<std::string> tokens;
    // The added comma ends the last fragment too, so "Left; RIGHT" gives "left" and "right"
    // without extra code after the loop.
    const std::string text = filter + ",";
    std::string token;
    for (char c : text) {
        if (c != ',' && c != ';') {
            token.push_back(lowerAscii(c));
            continue;
        }
        token = trimBlanks(token);
        if (!token.empty()) {
            tokens.push_back(token);
        }
        token.clear();
    }
    return tokens;
}

std::vector<int32_t> selectSlices(const SliceSet& set, int32_t screen, int32_t sliceFrom, int32_t sliceTo,
                                  const std::string& nameFilter) {
    const std::vector<std::string> tokens = parseNameFilter(nameFilter);
    std::vector<int32_t> selected;
    int64_t position = 0;
    std::string name;
    for (size_t i = 0; i < set.slices.size(); ++i) {
        const Slice& slice = set.slices[i];
        if (!slice.enabled || (screen > 0 && slice.screen != screen)) {
            continue;
        }
        if (!tokens.empty()) {
            name = slice.name;
            std::transform(name.begin(), name.end(), name.begin(), lowerAscii);
            // One matching fragment is enough, and it may lie anywhere in the name.
            const bool match = std::any_of(tokens.begin(), tokens.end(), [&](const std::string& t) {
                return name.find(t) != std::string::npos;
            });
            if (!match) {
                continue;
            }
        }
        // Positions count from 1 and only over slices that passed the tests above. If A is
        // disabled and B, C and D pass, a range of 2 to 2 selects C. An upper end of 0 or less
        // means no upper end.
        ++position;
        if (position >= sliceFrom && (sliceTo <= 0 || position <= sliceTo)) {
            selected.push_back(int32_t(i));
        }
    }
    return selected;
}

void cleanOutline(Ring& points) {
    size_t kept = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // Compares with the last kept point, not the previous one, so tiny steps add up: of x = 0,
        // 0.03 and 0.06 only the middle one goes.
        if (kept > 0 && distance(points[i], points[kept - 1]) < 0.05f) {
            continue;
        }
        points[kept++] = points[i];
    }
    // The ring closes implicitly, so a repeated first point at the end would make a side of almost
    // no length. One point stays at least, unless the ring was empty.
    while (kept > 1 && distance(points[kept - 1], points[0]) < 0.05f) {
        --kept;
    }
    points.resize(kept);
}

double signedArea(const Ring& points) {
    double sum = 0.0;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2 p = points[i];
        // The last point pairs with the first. An empty ring never gets here, so n is not zero in
        // the remainder.
        const Vec2 q = points[(i + 1) % n];
        sum += double(p.x) * double(q.y) - double(q.x) * double(p.y);
    }
    return sum / 2.0;
}

OutlineLayout layoutOutlines(const GeometryRequest& request, const SliceSet* set) {
    OutlineLayout layout;
    if (request.source == int32_t(OutlineSource::AdvancedOutput) && set != nullptr && !set->slices.empty()) {
        layoutSlices(request, *set, layout.outlines);
    } else if (request.source == int32_t(OutlineSource::Grid)) {
        layoutGrid(request, layout.outlines);
    }
    // Also reached when the set is null or every slice was filtered out or dropped, so there is at
    // least one outline.
    if (layout.outlines.empty()) {
        const float vw = float(request.viewWidth);
        const float vh = float(request.viewHeight);
        layout.outlines.push_back(rectangle(0.0f, vh, vw, 0.0f));
    }
    layout.boxes.reserve(layout.outlines.size());
    for (const Outline& o : layout.outlines) {
        layout.boxes.push_back(boxOf(o));
    }
    return layout;
}

} // namespace fx
