// The preset reader: a forgiving single-pass tag scanner for the host's Advanced Output XML.
//
// It looks only at tags and their quoted attributes, keeps a stack of open element names (views into the
// text, which is never modified) and picks out the few elements that carry slices. No document tree, no
// validation; unbalanced or truncated markup still yields whatever was complete before it.
#include "slices/PresetReader.h"

#include "slices/NumberText.h"
#include "slices/RingSimplify.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fx {

namespace {

constexpr size_t kShortestText = 16;
constexpr int kMaxAttributes = 32;
constexpr int kMaxOpenElements = 64; // a plain opening tag beyond this many open elements fails the read
// Points read per rectangle or contour list (8 MiB of floats), far beyond any drawn outline: only a hostile
// file reaches it, and its list keeps the first points. A slice keeps at most kMaxSlicePoints.
constexpr size_t kMaxListFloats = size_t(2) << 20;
constexpr size_t kMaxSliceFloats = kMaxSlicePoints * 2;
constexpr size_t kMaxSlices = 4096;
constexpr float kMaxCoordinate = 1000000.0f;
constexpr double kClosingPointTolerance = 0.001;
constexpr size_t kEntityReach = 12; // the ";" must lie within this many bytes from the "&"

// Character classes of the scanner, one table lookup per byte.
enum : uint8_t {
    kBlank = 1,       // 0x20 and below: separates names and attributes
    kTagNameEnd = 2,  // ends an element name: blank, "/", ">"
    kAttrNameEnd = 4, // ends an attribute name: blank, "/", "=", ">"
};

struct CharClassTable {
    uint8_t bits[256];
    constexpr CharClassTable() : bits{} {
        for (int c = 0; c < 256; ++c) {
            uint8_t k = 0;
            if (c <= 0x20)
                k |= kBlank | kTagNameEnd | kAttrNameEnd;
            if (c == '/' || c == '>')
                k |= kTagNameEnd | kAttrNameEnd;
            if (c == '=')
                k |= kAttrNameEnd;
            bits[c] = k;
        }
    }
};
constexpr CharClassTable kClasses;

inline bool hasClass(char c, uint8_t cls) {
    return (kClasses.bits[uint8_t(c)] & cls) != 0;
}

void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp <= 0x10FFFF) {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    // Beyond Unicode: nothing is written.
}

// Appends the decoded entity body (the bytes between "&" and ";") and returns true, or returns false when the
// text from "&" to ";" is to be copied as it stands.
bool decodeEntityBody(std::string_view body, std::string& out) {
    if (body == "amp")
        out += '&';
    else if (body == "lt")
        out += '<';
    else if (body == "gt")
        out += '>';
    else if (body == "quot")
        out += '"';
    else if (body == "apos")
        out += '\'';
    else if (body.size() <= 1 || body[0] != '#')
        return false;
    else if (body[1] == 'x' || body[1] == 'X')
        appendUtf8(out, parseUnsigned(body.substr(2), 16));
    else
        appendUtf8(out, parseUnsigned(body.substr(1), 10));
    return true;
}

void decodeEntitiesInto(const char* first, const char* end, std::string& out) {
    out.clear();
    const char* p = first;
    while (p < end) {
        const char* amp = static_cast<const char*>(std::memchr(p, '&', size_t(end - p)));
        if (!amp) {
            out.append(p, size_t(end - p));
            return;
        }
        out.append(p, size_t(amp - p));
        const size_t reach = std::min(kEntityReach, size_t(end - amp));
        const char* semi = static_cast<const char*>(std::memchr(amp, ';', reach));
        if (!semi) {
            out += '&';
            p = amp + 1;
            continue;
        }
        if (!decodeEntityBody(std::string_view(amp + 1, size_t(semi - amp - 1)), out))
            out.append(amp, size_t(semi + 1 - amp));
        p = semi + 1;
    }
}

// Whether the last point lies within the closing tolerance of the first on both axes.
bool repeatsFirstPoint(const std::vector<float>& p) {
    const size_t n = p.size();
    return std::fabs(double(p[n - 2]) - p[0]) < kClosingPointTolerance &&
           std::fabs(double(p[n - 1]) - p[1]) < kClosingPointTolerance;
}

// A closing point that repeats the first is dropped; a contour saved with the closing point written twice
// loses both, so no slice ever ends on its own start.
void dropClosingPoints(std::vector<float>& points) {
    while (points.size() > 7 && repeatsFirstPoint(points))
        points.resize(points.size() - 2);
}

struct Attribute {
    std::string_view name;
    std::string_view raw; // as written between the quotes, entities not yet decoded
};

enum class ShapeKind { None, Rect, Contour };

// Whether four points (x0, y0, ..., x3, y3) form a rectangle: opposite sides equal and opposite, square
// corner, each within a tolerance that grows with the size.
bool formsRectangle(const std::vector<float>& p) {
    const double e1x = double(p[2]) - p[0], e1y = double(p[3]) - p[1];
    const double e2x = double(p[4]) - p[2], e2y = double(p[5]) - p[3];
    const double l1 = std::sqrt(e1x * e1x + e1y * e1y);
    const double l2 = std::sqrt(e2x * e2x + e2y * e2y);
    if (!(l1 >= 0.5) || !(l2 >= 0.5))
        return false;
    const double t = (l1 + l2) * 0.01 + 0.5;
    const bool sidesMatch =
        std::fabs(double(p[6]) - p[4] + e1x) <= t && std::fabs(double(p[7]) - p[5] + e1y) <= t &&
        std::fabs(double(p[0]) - p[6] + e2x) <= t && std::fabs(double(p[1]) - p[7] + e2y) <= t;
    return sidesMatch && std::fabs(e1x * e2x + e1y * e2y) <= l1 * 0.01 * l2 + 0.5;
}

class PresetScanner {
public:
    PresetScanner(std::string_view text, SliceSet& set) : text_(text), set_(set) {
        stack_.reserve(kMaxOpenElements + 1);
        rectList_.reserve(kMaxSliceFloats);
        contourList_.reserve(kMaxSliceFloats);
    }

    bool run() {
        size_t cursor = 0;
        const size_t n = text_.size();
        for (;;) {
            // Between markup: text content is skipped up to the next "<".
            const void* lt = std::memchr(text_.data() + cursor, '<', n - cursor);
            if (!lt)
                break;
            const size_t at = size_t(static_cast<const char*>(lt) - text_.data());
            if (at + 1 >= n)
                break;
            const char next = text_[at + 1];
            if (next == '?') { // processing instruction: up to "?>", which may share the opening "?"
                cursor = pastMarker(at + 1, "?>");
                continue;
            }
            if (next == '!') {
                // Comment: up to the first "-->" after "<!--"; DOCTYPE, CDATA and the like: up to ">".
                cursor =
                    text_.compare(at + 2, 2, "--") == 0 ? pastMarker(at + 4, "-->") : pastMarker(at + 2, ">");
                continue;
            }
            if (!readTag(at, cursor))
                break; // the text ends inside the tag: as if it ended before it
            if (!applyTag())
                return false;
        }
        set_.screenCount = screenCounter_;
        return result_; // a slice still open is discarded
    }

private:
    size_t pastMarker(size_t from, std::string_view marker) const {
        const size_t found = text_.find(marker, from);
        return found == std::string_view::npos ? text_.size() : found + marker.size();
    }

    // Tag: name, flags and the quoted attributes. False when the text ends before the tag does.
    bool readTag(size_t at, size_t& cursor) {
        const size_t n = text_.size();
        attributeCount_ = 0;
        size_t p = at + 1;
        closing_ = text_[p] == '/';
        opening_ = !closing_;
        if (closing_)
            ++p;
        const size_t nameStart = p;
        while (p < n && !hasClass(text_[p], kTagNameEnd))
            ++p;
        if (p >= n)
            return false;
        tagName_ = text_.substr(nameStart, p - nameStart);
        for (;;) {
            while (p < n && hasClass(text_[p], kBlank))
                ++p;
            if (p >= n)
                return false;
            if (text_[p] == '>') { // end of the tag
                cursor = p + 1;
                return true;
            }
            if (text_[p] == '/') { // self-closing mark, wherever it stands
                closing_ = true;
                ++p;
                continue;
            }
            // Attribute name, then "=" and a quoted value; anything else drops the attribute.
            const size_t attrStart = p;
            while (p < n && !hasClass(text_[p], kAttrNameEnd))
                ++p;
            const std::string_view attrName = text_.substr(attrStart, p - attrStart);
            while (p < n && hasClass(text_[p], kBlank))
                ++p;
            if (p >= n || text_[p] != '=')
                continue; // no value: dropped, scanning resumes here
            ++p;
            while (p < n && hasClass(text_[p], kBlank))
                ++p;
            if (p >= n)
                return false;
            const char quote = text_[p];
            if (quote != '"' && quote != '\'')
                continue; // unquoted value: dropped, its text reads as the next attribute name
            const void* close = std::memchr(text_.data() + p + 1, quote, n - p - 1);
            if (!close)
                return false;
            const size_t valueEnd = size_t(static_cast<const char*>(close) - text_.data());
            if (attributeCount_ < kMaxAttributes)
                attributes_[attributeCount_++] = Attribute{attrName, text_.substr(p + 1, valueEnd - p - 1)};
            p = valueEnd + 1;
        }
    }

    // What the finished tag does to the element stack. False when the nesting is too deep.
    bool applyTag() {
        const int depth = int(stack_.size());
        if (opening_ && !closing_) {
            applyOpening(depth, false);
            if (depth > kMaxOpenElements)
                return false;
            stack_.push_back(tagName_);
            return true;
        }
        if (opening_) { // self-closing: opens and ends at once, the stack stays as it is
            applyOpening(depth, true);
            applyEnd(depth);
            return true;
        }
        // End tag: pops the innermost element whatever its name.
        if (stack_.empty())
            return true;
        stack_.pop_back();
        applyEnd(int(stack_.size()));
        return true;
    }

    const Attribute* findAttribute(std::string_view name) const {
        for (int i = 0; i < attributeCount_; ++i) {
            if (attributes_[i].name == name)
                return &attributes_[i];
        }
        return nullptr;
    }

    // The decoded value; only values with an "&" need a copy.
    std::string_view valueOf(const Attribute& a, std::string& scratch) const {
        if (std::memchr(a.raw.data(), '&', a.raw.size()) == nullptr)
            return a.raw;
        decodeEntitiesInto(a.raw.data(), a.raw.data() + a.raw.size(), scratch);
        return scratch;
    }

    float numberOf(const Attribute& a) { return static_cast<float>(parseDouble(valueOf(a, scratch_))); }

    void applyOpening(int depth, bool selfClosing) {
        const std::string_view name = tagName_;
        const std::string_view parent = stack_.empty() ? name : stack_.back();
        if (name == "ScreenSetup") {
            if (const Attribute* a = findAttribute("presetFile"))
                set_.presetFile = std::string(valueOf(*a, scratch_));
            result_ = true;
            return;
        }
        if (name == "CurrentCompositionTextureSize") {
            if (const Attribute* a = findAttribute("width"))
                set_.compWidth = numberOf(*a);
            if (const Attribute* a = findAttribute("height"))
                set_.compHeight = numberOf(*a);
            return;
        }
        if (name == "Screen" && parent == "screens") {
            ++screenCounter_;
            return;
        }
        if (sliceDepth_ < 0) {
            // Every element directly inside a screen's layers is a slice candidate.
            if (parent == "layers" && screenCounter_ > 0)
                openSlice(depth);
            return;
        }
        if (name == "Param" && parent == "Params" && depth == sliceDepth_ + 2) {
            applyParam();
            return;
        }
        if (shapeDepth_ >= 0) {
            if (name == "v")
                applyPoint();
            return;
        }
        if (depth != sliceDepth_ + 1)
            return;
        if (name == "InputRect" && !rectTaken_) {
            rectTaken_ = true;
            openShape(ShapeKind::Rect, depth, selfClosing);
        } else if (name == "InputContour" && !contourTaken_) {
            contourTaken_ = true;
            openShape(ShapeKind::Contour, depth, selfClosing);
        }
    }

    void applyEnd(int depth) {
        if (shapeDepth_ == depth)
            shapeDepth_ = -1;
        if (sliceDepth_ == depth) {
            finishSlice();
            sliceDepth_ = -1;
        }
    }

    void openSlice(int depth) {
        sliceElement_ = tagName_;
        slice_ = Slice();
        slice_.screen = screenCounter_;
        rectList_.clear();
        contourList_.clear();
        sliceDepth_ = depth;
        shapeDepth_ = -1;
        shapeKind_ = ShapeKind::None;
        nameTaken_ = enabledTaken_ = rectTaken_ = contourTaken_ = false;
    }

    void openShape(ShapeKind kind, int depth, bool selfClosing) {
        shapeKind_ = kind;
        if (!selfClosing)
            shapeDepth_ = depth;
    }

    // Params > Param directly in the slice: its "Name" and "Enabled", the first of each.
    void applyParam() {
        const Attribute* key = findAttribute("name");
        const Attribute* value = findAttribute("value");
        if (!value)
            value = findAttribute("default");
        if (!key || !value)
            return;
        std::string keyScratch;
        const std::string_view param = valueOf(*key, keyScratch);
        if (param == "Name" && !nameTaken_) {
            slice_.name = std::string(valueOf(*value, scratch_));
            nameTaken_ = true;
        } else if (param == "Enabled" && !enabledTaken_) {
            const std::string_view v = valueOf(*value, scratch_);
            slice_.enabled = !(v.empty() || v == "0" || v == "false" || v == "False");
            enabledTaken_ = true;
        }
    }

    // One vertex of the open rectangle or contour.
    void applyPoint() {
        std::vector<float>& list = shapeKind_ == ShapeKind::Rect ? rectList_ : contourList_;
        const Attribute* ax = findAttribute("x");
        const Attribute* ay = findAttribute("y");
        if (!ax || !ay || list.size() >= kMaxListFloats)
            return;
        const float x = numberOf(*ax);
        const float y = numberOf(*ay);
        if (!std::isfinite(x) || !std::isfinite(y) || !(std::fabs(x) < kMaxCoordinate) ||
            !(std::fabs(y) < kMaxCoordinate))
            return;
        list.push_back(x);
        list.push_back(y);
    }

    void finishSlice() {
        // A real contour wins over the rectangle, which is only its bounding box in polygon slices.
        const std::vector<float>& chosen = contourList_.size() > 5 ? contourList_ : rectList_;
        std::vector<float>& points = slice_.points;
        points.assign(chosen.begin(), chosen.end());
        dropClosingPoints(points);
        // A long outline keeps its shape in fewer points instead of losing its end.
        if (points.size() > kMaxSliceFloats) {
            points = simplifyRing(points, kMaxSlicePoints);
            dropClosingPoints(points);
        }
        if (sliceElement_ == "Mask" || points.size() < 6 || set_.slices.size() >= kMaxSlices)
            return;
        slice_.isRect = points.size() == 8 && formsRectangle(points);
        if (slice_.name.empty()) {
            slice_.name = std::string(sliceElement_);
            slice_.name += ' ';
            slice_.name += std::to_string(set_.slices.size() + 1);
        }
        set_.slices.push_back(std::move(slice_));
    }

    const std::string_view text_;
    SliceSet& set_;

    // Current tag.
    std::string_view tagName_;
    bool opening_ = false;
    bool closing_ = false;
    Attribute attributes_[kMaxAttributes];
    int attributeCount_ = 0;

    std::vector<std::string_view> stack_; // open element names, innermost last
    int32_t screenCounter_ = 0;
    bool result_ = false;

    // The slice being built.
    int sliceDepth_ = -1;
    int shapeDepth_ = -1;
    ShapeKind shapeKind_ = ShapeKind::None;
    std::string_view sliceElement_;
    Slice slice_;
    std::vector<float> rectList_;
    std::vector<float> contourList_;
    bool nameTaken_ = false;
    bool enabledTaken_ = false;
    bool rectTaken_ = false;
    bool contourTaken_ = false;

    std::string scratch_; // decoded attribute values with entities
};

} // namespace

std::string decodeEntities(const char* first, const char* end) {
    std::string out;
    decodeEntitiesInto(first, end, out);
    return out;
}

bool readPreset(std::string_view text, SliceSet& set) {
    set = SliceSet();
    if (text.size() < kShortestText)
        return false;
    return PresetScanner(text, set).run();
}

bool checkReadInvariants(const SliceSet& set, std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (set.slices.size() > kMaxSlices)
        return fail("more than 4096 slices");
    if (!set.sourcePath.empty() || set.version != 0)
        return fail("sourcePath or version set by the reader");
    for (size_t i = 0; i < set.slices.size(); ++i) {
        const Slice& s = set.slices[i];
        const std::string at = "slice " + std::to_string(i) + ": ";
        const size_t n = s.points.size();
        if (n % 2 != 0 || n < 6 || n > kMaxSliceFloats)
            return fail(at + "point count " + std::to_string(n));
        for (float v : s.points) {
            if (!std::isfinite(v) || !(std::fabs(v) < kMaxCoordinate))
                return fail(at + "coordinate out of range");
        }
        if (n >= 8 && repeatsFirstPoint(s.points))
            return fail(at + "last point repeats the first");
        if (s.isRect && n != 8)
            return fail(at + "isRect without four points");
        if (s.screen < 1)
            return fail(at + "screen below 1");
        if (s.name.empty())
            return fail(at + "empty name");
    }
    return true;
}

} // namespace fx
