// Per-instance parameter values: the host's value operations, unit conversion, display and plain reads by
// row.
#pragma once

#include "ffgl/PluginManager.h"
#include "look/Color.h"
#include "shell/ParamTable.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fx {

// One host parameter as the table turns rows into host parameters.
struct HostParam {
    ffgl::ParamDeclaration declaration;
    int32_t row;       // -1: the "Audio FFT" buffer, which belongs to no row
    int32_t component; // colour rows: 0 hue, 1 saturation, 2 brightness, 3 alpha
};

// The host parameters of a descriptor, in host order.
std::vector<HostParam> hostParams(const PluginDescriptor& descriptor);

// Thread use: the host may set values from any thread while the render thread reads them. Plain values and
// colours are 32-bit atomics (relaxed: each value stands alone, and a frame may see a change one frame late);
// texts are swapped under one lock; event presses are atomic counters.
class ParamStore {
public:
    explicit ParamStore(const PluginDescriptor& descriptor);

    // ---- host-facing, by host index; no operation throws on bad input ----
    bool setFloat(uint32_t hostIndex, float x);
    float getFloat(uint32_t hostIndex) const;
    bool setText(uint32_t hostIndex, const char* text);
    // Valid until this row's text is next read back or the store is destroyed, whatever writes happen
    // meanwhile.
    const char* getText(uint32_t hostIndex);
    const char* display(uint32_t hostIndex);

    // ---- reads for the drawing code, by row ----
    float value(int row) const;
    // An option row's element: its value rounded half away from zero and bounded to the row's elements
    // (look/ParamRounding), whatever number the host sent.
    int32_t option(int row) const;
    std::string textCopy(int row) const;
    Rgba colorRgba(int row) const;
    // True once for any number of presses since the previous call.
    bool consumeEvent(int row);

    // ---- writes by row in parameter units, as a host's value arrives once it has asked for the ranges ----
    // Clamped and rounded as the row's kind asks; colour rows take no value here. False for a value that is
    // not a number or a row without a single value.
    bool setValue(int row, float value);

    int32_t hostCount() const { return static_cast<int32_t>(hostMap_.size()); }
    int32_t firstHost(int row) const;

    static constexpr size_t kMaxText = 4096;
    static constexpr size_t kDisplaySize = 32;

private:
    struct HostEntry {
        int32_t row;
        int32_t component;
    };
    const HostEntry* entry(uint32_t hostIndex) const;
    // Stores a value in parameter units (a colour component in 0..1) as the row's kind asks.
    bool store(int32_t row, int32_t component, float x);

    const ParamDescriptor* table_;
    int32_t rows_;
    std::vector<HostEntry> hostMap_;
    std::vector<int32_t> firstHost_;
    std::unique_ptr<std::atomic<float>[]> values_;
    std::unique_ptr<std::atomic<float>[]> colors_; // four per row
    std::unique_ptr<std::atomic<int32_t>[]> eventCounts_;
    std::vector<int32_t> eventSeen_; // render thread only
    std::vector<int32_t> optionCounts_; // elements of each option row; 0 for the other kinds

    mutable std::mutex textLock_;
    std::vector<std::shared_ptr<const std::string>> texts_;
    std::vector<std::shared_ptr<const std::string>> textsHandedOut_; // kept alive for the host's reads

    char displayBuffer_[kDisplaySize] = {};
};

} // namespace fx
