// Lets a geometry build be abandoned part way when a newer request has made its result useless.
#pragma once

#include <atomic>

namespace fx {

// A view of the flag its owner raises; a build checks it at safe points (between units, stages, grid rows)
// and, once raised, stops there. What a stopped build leaves behind is incomplete and must be dropped. A
// default one is never raised.
class BuildStop {
public:
    BuildStop() = default;
    explicit BuildStop(const std::atomic<bool>* flag) : flag_(flag) {}

    bool raised() const { return flag_ != nullptr && flag_->load(std::memory_order_relaxed); }

private:
    const std::atomic<bool>* flag_ = nullptr;
};

} // namespace fx
