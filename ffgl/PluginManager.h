// Parameter declarations of a plugin and the answers to the host's static parameter queries.
#pragma once

#include "ffgl/Abi.h"

#include <string>
#include <vector>

namespace ffgl {

// Declared once in the plugin's constructor and never changed afterwards.
struct ParamDeclaration {
    std::string name;
    uint32_t type = TypeStandard;
    float defaultValue = 0.0f; // in parameter units
    std::string defaultText;   // text and file parameters
    bool hasRange = false;
    RangeRecord range{0.0f, 1.0f};
    std::string group;
    std::vector<std::string> elementNames; // option parameters
    std::vector<float> elementValues;
    std::vector<std::string> extensions; // file parameters
    uint32_t bufferElements = 0;         // buffer parameters
    uint32_t usage = UsageStandard;
};

class CFFGLPluginManager {
public:
    virtual ~CFFGLPluginManager() = default;

    // ---- declarations, made by the plugin's constructor ----
    void SetMinInputs(uint32_t n) { minInputs_ = n; }
    void SetMaxInputs(uint32_t n) { maxInputs_ = n; }
    // Appends a parameter; declarations are numbered in the order they are made.
    uint32_t DeclareParam(ParamDeclaration declaration);

    // ---- static queries; every index is checked ----
    uint32_t GetMinInputs() const { return minInputs_; }
    uint32_t GetMaxInputs() const { return maxInputs_; }
    uint32_t GetNumParams() const { return static_cast<uint32_t>(params_.size()); }
    const ParamDeclaration* GetParamDeclaration(uint32_t index) const;
    bool IsTextParam(uint32_t index) const;
    // Float default in parameter units, whatever the host asked before: a 2.1 host reads defaults in the
    // units of the range it is told, and may read them before it asks for the range.
    bool GetParamDefault(uint32_t index, float* out) const;
    // Declared range, or 0..1 for a parameter without one.
    RangeRecord GetParamRange(uint32_t index) const;

protected:
    CFFGLPluginManager() = default;

private:
    uint32_t minInputs_ = 1;
    uint32_t maxInputs_ = 1;
    std::vector<ParamDeclaration> params_;
};

} // namespace ffgl
