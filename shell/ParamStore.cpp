// Parameter declarations from the table, and the values behind them.
#include "shell/ParamStore.h"

#include "ffgl/Dispatch.h"
#include "look/ParamRounding.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace fx {
namespace {

// Turns the descriptor table into the host's parameter list and holds the live values behind it.
// `hostParams` fixes the host order, and the constructor walks the same list to map each host
// index to a row and component. Host writes go through `setFloat`, which converts units, then
// `store`, which applies the rules of the row's kind; the drawing code reads by row. Numbers and
// press counts are relaxed atomics, while texts are immutable strings swapped under `textLock_`.
std::vector<std::string> splitOptions(const char* text) {
    std::vector<std::string> parts(1);
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '|')
            parts.emplace_back();
        else
            parts.back() += *c;
    }
    return parts;
}

// Unpacks red from the top byte of the low 24 bits, then green, then blue: 0xFF8000 gives 1.0,
// about 0.502 and 0.0 before the conversion to HSV.
Hsv defaultHsv(uint32_t rgb) {
    return rgbToHsv(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f);
}

// Halves round up. The sum is taken in double: in float, the value just below 0.5 plus 0.5 rounds to 1.
float roundHalfUp(float v) {
    return static_cast<float>(std::floor(static_cast<double>(v) + 0.5));
}

// "%d" of a rounded value that may lie far outside int (an option index or event value the host sent).
int displayInt(float v) {
    const double r = std::floor(static_cast<double>(v) + 0.5);
    // The clamp has to come before the cast, since converting a double outside int's range is
    // undefined. A value of 3e9 shows as 2147483647.
    return static_cast<int>(std::clamp(r, -2147483648.0, 2147483647.0));
}

} // namespace

// Walks the rows in table order and appends one declaration per row, or four for a colour row. The
// position in the result is the host index, so adding a row shifts the index of each parameter
// after it.
std::vector<HostParam> hostParams(const PluginDescriptor& d) {
    std::vector<HostParam> out;
    for (int32_t r = 0; r < d.count; ++r) {
        const ParamDescriptor& p = d.table[r];
        ffgl::ParamDeclaration decl;
        decl.name = p.name;
        decl.group = p.group ? p.group : "";
        decl.defaultValue = p.defaultValue;
        switch (p.kind) {
        case ParamKind::Float:
        case ParamKind::Integer:
            decl.type = p.kind == ParamKind::Float ? ffgl::TypeStandard : ffgl::TypeInteger;
            decl.hasRange = true;
            decl.range = {p.minValue, p.maxValue};
            break;
        case ParamKind::Boolean:
            decl.type = ffgl::TypeBoolean;
            decl.defaultValue = p.defaultValue > 0.5f ? 1.0f : 0.0f;
            break;
        case ParamKind::Option:
            decl.type = ffgl::TypeOption;
            decl.elementNames = splitOptions(p.text);
            // Each element's value is its position, so three names get 0, 1 and 2, the numbers
            // `option` later gives back.
            for (size_t j = 0; j < decl.elementNames.size(); ++j)
                decl.elementValues.push_back(static_cast<float>(j));
            break;
        case ParamKind::Event:
            decl.type = ffgl::TypeEvent;
            decl.defaultValue = 0.0f;
            break;
        case ParamKind::Text:
            decl.type = ffgl::TypeText;
            decl.defaultText = p.text ? p.text : "";
            break;
        case ParamKind::File:
            decl.type = ffgl::TypeFile;
            // For a file row the descriptor's text is an extension to offer, not a default path;
            // the stored text starts empty.
            if (p.text)
                decl.extensions.push_back(p.text);
            break;
        case ParamKind::Color: {
            static const char* const suffix[4] = {"", "_saturation", "_brightness", "_alpha"};
            static const uint32_t type[4] = {ffgl::TypeHue, ffgl::TypeSaturation, ffgl::TypeBrightness,
                                             ffgl::TypeAlpha};
            const Hsv hsv = defaultHsv(p.rgb);
            const float defaults[4] = {hsv.h, hsv.s, hsv.v, 1.0f};
            // Each part starts as a copy of `decl` and so keeps the row's group. The hue carries
            // the bare row name, the other three add a suffix, and alpha defaults to 1 because the
            // descriptor's colour has none.
            for (int c = 0; c < 4; ++c) {
                ffgl::ParamDeclaration part = decl;
                part.name = std::string(p.name) + suffix[c];
                part.type = type[c];
                part.defaultValue = defaults[c];
                part.hasRange = true;
                part.range = {0.0f, 1.0f};
                out.push_back({std::move(part), r, c});
            }
            // The four parts are already in the list; going on to the shared `push_back` would add
            // a fifth entry for this row.
            continue;
        }
        }
        out.push_back({std::move(decl), r, 0});
    }
    // The audio buffer goes last, so its presence leaves the host indexes of the rows unchanged.
    // Row -1 marks it as having no slot in the value arrays.
    if (d.hasAudioInput) {
        ffgl::ParamDeclaration fft;
        fft.name = kAudioFftName;
        fft.type = ffgl::TypeBuffer;
        fft.bufferElements = kAudioFftElements;
        fft.usage = ffgl::UsageFft;
        out.push_back({std::move(fft), -1, 0});
    }
    return out;
}

ParamStore::ParamStore(const PluginDescriptor& d)
    : table_(d.table), rows_(d.count), firstHost_(d.count, -1), values_(new std::atomic<float>[d.count]),
      colors_(new std::atomic<float>[d.count * 4]), eventCounts_(new std::atomic<int32_t>[d.count]),
      eventSeen_(d.count, 0), optionCounts_(d.count, 0), texts_(d.count), textsHandedOut_(d.count) {
    // Records the first host index of each row. For a float, a colour and another float, the hosts
    // are 0, 1 to 4 and 5, so `firstHost_` holds 0, 1 and 5.
    for (const HostParam& hp : hostParams(d)) {
        if (hp.row >= 0 && firstHost_[hp.row] < 0)
            firstHost_[hp.row] = static_cast<int32_t>(hostMap_.size());
        hostMap_.push_back({hp.row, hp.component});
    }
    // Rows without a default text share this one empty string, so no element of `texts_` is null
    // and `textCopy` and `getText` can dereference without a check.
    auto empty = std::make_shared<const std::string>();
    for (int32_t r = 0; r < rows_; ++r) {
        const ParamDescriptor& p = table_[r];
        // The other kinds start at 0 here: texts and colours live in their own arrays, and an
        // event must start low so that its first high counts as a press.
        const bool stored = p.kind != ParamKind::Text && p.kind != ParamKind::Color &&
                            p.kind != ParamKind::File && p.kind != ParamKind::Event;
        // Before C++20, `new` leaves atomics without a value, so each slot is written here, even
        // those its kind does not use.
        values_[r].store(stored ? p.defaultValue : 0.0f, std::memory_order_relaxed);
        const Hsv hsv = p.kind == ParamKind::Color ? defaultHsv(p.rgb) : Hsv{0, 0, 0};
        const float c[4] = {hsv.h, hsv.s, hsv.v, 1.0f};
        for (int k = 0; k < 4; ++k)
            colors_[r * 4 + k].store(p.kind == ParamKind::Color ? c[k] : 0.0f, std::memory_order_relaxed);
        eventCounts_[r].store(0, std::memory_order_relaxed);
        texts_[r] = p.kind == ParamKind::Text && p.text ? std::make_shared<const std::string>(p.text) : empty;
        if (p.kind == ParamKind::Option)
            optionCounts_[r] = static_cast<int32_t>(splitOptions(p.text).size());
    }
}

// Null for an index past the end. The audio buffer does have an entry, with row -1, so callers
// must test the row before indexing with it.
const ParamStore::HostEntry* ParamStore::entry(uint32_t hostIndex) const {
    return hostIndex < hostMap_.size() ? &hostMap_[hostIndex] : nullptr;
}

int32_t ParamStore::firstHost(int row) const {
    return row >= 0 && row < rows_ ? firstHost_[row] : -1;
}

bool ParamStore::setFloat(uint32_t hostIndex, float x) {
    const HostEntry* e = entry(hostIndex);
    if (!e)
        return false;
    if (e->row < 0)
        return true; // the audio buffer takes its values element by element
    if (!std::isfinite(x))
        return false;
    // A host that has not asked for ranges sends 0..1. In a range of 10 to 50, 0.25 becomes 0.25 *
    // 40 + 10 = 20. Options, booleans, events and colours pass through unscaled.
    const ParamDescriptor& p = table_[e->row];
    if ((p.kind == ParamKind::Float || p.kind == ParamKind::Integer) && !ffgl::hostUsesRanges())
        x = std::clamp(x, 0.0f, 1.0f) * (p.maxValue - p.minValue) + p.minValue;
    return store(e->row, e->component, x);
}

// Skips the 0..1 conversion that `setFloat` may do, as the value is already in parameter units. A
// colour row is refused because a row number alone does not say which of its four components is
// meant.
bool ParamStore::setValue(int row, float value) {
    if (row < 0 || row >= rows_ || table_[row].kind == ParamKind::Color || !std::isfinite(value))
        return false;
    return store(row, 0, value);
}

// The row must be valid and the value finite; both callers check this first.
bool ParamStore::store(int32_t row, int32_t component, float x) {
    const ParamDescriptor& p = table_[row];
    std::atomic<float>& slot = values_[row];
    switch (p.kind) {
    case ParamKind::Float:
    case ParamKind::Integer: {
        // Bounds first, then rounds: in a range of 0 to 3, 7 becomes 3 and 1.5 becomes 2. With
        // whole-number bounds the rounded result stays in range.
        float v = std::min(std::max(x, p.minValue), p.maxValue);
        if (p.kind == ParamKind::Integer)
            v = roundHalfUp(v);
        slot.store(v, std::memory_order_relaxed);
        return true;
    }
    case ParamKind::Boolean:
        slot.store(x > 0.5f ? 1.0f : 0.0f, std::memory_order_relaxed);
        return true;
    case ParamKind::Option:
        // Negative values become 0, but there is no upper bound here. In a row of three elements a
        // 7 stays 7 for `getFloat` and `display`, and only `option` bounds it.
        slot.store(x > 0.0f ? roundHalfUp(x) : 0.0f, std::memory_order_relaxed);
        return true;
    case ParamKind::Event: {
        // A held button arrives as repeated highs: only a rise from low counts as a press.
        const float previous = slot.exchange(x, std::memory_order_relaxed);
        // `exchange` returns the value this write replaced, so two writes cannot both see the same
        // rise. The sequence 0, 1, 1, 0, 1 counts two presses, and 0.5 itself is still low.
        if (x > 0.5f && previous <= 0.5f)
            eventCounts_[row].fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    case ParamKind::Color:
        colors_[row * 4 + component].store(std::clamp(x, 0.0f, 1.0f), std::memory_order_relaxed);
        return true;
    case ParamKind::Text:
    case ParamKind::File:
        return false;
    }
    return false;
}

float ParamStore::getFloat(uint32_t hostIndex) const {
    const HostEntry* e = entry(hostIndex);
    if (!e || e->row < 0)
        return 0.0f;
    const ParamDescriptor& p = table_[e->row];
    if (p.kind == ParamKind::Color)
        return colors_[e->row * 4 + e->component].load(std::memory_order_relaxed);
    const float v = values_[e->row].load(std::memory_order_relaxed);
    // The inverse of the scaling in `setFloat`: 20 in a range of 10 to 50 reads back as 0.25. A
    // row whose range is empty skips the division by zero and returns the plain value.
    if ((p.kind == ParamKind::Float || p.kind == ParamKind::Integer) && !ffgl::hostUsesRanges() &&
        p.maxValue > p.minValue)
        return (v - p.minValue) / (p.maxValue - p.minValue);
    return v;
}

bool ParamStore::setText(uint32_t hostIndex, const char* text) {
    const HostEntry* e = entry(hostIndex);
    if (!e || e->row < 0)
        return false;
    // Null counts as an empty text, and anything past `kMaxText` bytes is cut off. The new string
    // is built before the lock is taken, which leaves only the pointer swap under it.
    const char* t = text ? text : "";
    auto replacement = std::make_shared<const std::string>(t, strnlen(t, kMaxText));
    std::lock_guard<std::mutex> lock(textLock_);
    texts_[e->row] = std::move(replacement);
    return true;
}

const char* ParamStore::getText(uint32_t hostIndex) {
    const HostEntry* e = entry(hostIndex);
    if (!e || e->row < 0)
        return "";
    std::lock_guard<std::mutex> lock(textLock_);
    // The host reads the text after we return; hold this version even if a write replaces it meanwhile.
    textsHandedOut_[e->row] = texts_[e->row];
    return textsHandedOut_[e->row]->c_str();
}

// Shows numbers in parameter units, never the host's 0..1 form. They share one buffer per store,
// so the returned pointer's content lasts only until the next numeric `display` call, for
// whichever parameter.
const char* ParamStore::display(uint32_t hostIndex) {
    const HostEntry* e = entry(hostIndex);
    if (!e || e->row < 0)
        return "";
    const ParamDescriptor& p = table_[e->row];
    switch (p.kind) {
    case ParamKind::Text:
    case ParamKind::File:
        return getText(hostIndex);
    case ParamKind::Float:
        std::snprintf(displayBuffer_, kDisplaySize, "%.2f", values_[e->row].load(std::memory_order_relaxed));
        break;
    case ParamKind::Color:
        std::snprintf(displayBuffer_, kDisplaySize, "%.2f",
                      colors_[e->row * 4 + e->component].load(std::memory_order_relaxed));
        break;
    case ParamKind::Integer:
    case ParamKind::Boolean:
    case ParamKind::Option:
    case ParamKind::Event:
        std::snprintf(displayBuffer_, kDisplaySize, "%d",
                      displayInt(values_[e->row].load(std::memory_order_relaxed)));
        break;
    }
    return displayBuffer_;
}

// The row must be in range; the assert checks that in debug builds only. Text, file and colour
// rows read 0 here, since their values are kept elsewhere.
float ParamStore::value(int row) const {
    assert(row >= 0 && row < rows_ && "row out of the table");
    return values_[row].load(std::memory_order_relaxed);
}

int32_t ParamStore::option(int row) const {
    assert(row >= 0 && row < rows_ && "row out of the table");
    return optionIndex(values_[row].load(std::memory_order_relaxed), optionCounts_[row]);
}

// Copies under the lock, so the caller owns its string and later host writes do not reach it.
std::string ParamStore::textCopy(int row) const {
    assert(row >= 0 && row < rows_ && "row out of the table");
    std::lock_guard<std::mutex> lock(textLock_);
    return *texts_[row];
}

Rgba ParamStore::colorRgba(int row) const {
    assert(row >= 0 && row < rows_ && "row out of the table");
    const std::atomic<float>* c = &colors_[row * 4];
    return hsvaToRgba(c[0].load(std::memory_order_relaxed), c[1].load(std::memory_order_relaxed),
                      c[2].load(std::memory_order_relaxed), c[3].load(std::memory_order_relaxed));
}

bool ParamStore::consumeEvent(int row) {
    assert(row >= 0 && row < rows_ && "row out of the table");
    // The count is loaded once and that same number is stored as seen, so a press arriving in
    // between is left for the next call. With 2 seen and a count of 5, one call returns true and
    // the next false.
    const int32_t count = eventCounts_[row].load(std::memory_order_relaxed);
    if (count == eventSeen_[row])
        return false;
    eventSeen_[row] = count;
    return true;
}

} // namespace fx
