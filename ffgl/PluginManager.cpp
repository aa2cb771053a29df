// Parameter declarations and the static parameter queries.
#include "ffgl/PluginManager.h"

#include <utility>

namespace ffgl {

uint32_t CFFGLPluginManager::DeclareParam(ParamDeclaration declaration) {
    params_.push_back(std::move(declaration));
    return static_cast<uint32_t>(params_.size() - 1);
}

const ParamDeclaration* CFFGLPluginManager::GetParamDeclaration(uint32_t index) const {
    // The pointer goes stale if a later DeclareParam makes the vector grow.
    return index < params_.size() ? &params_[index] : nullptr;
}

bool CFFGLPluginManager::IsTextParam(uint32_t index) const {
    const ParamDeclaration* p = GetParamDeclaration(index);
    return p && (p->type == TypeText || p->type == TypeFile);
}

bool CFFGLPluginManager::GetParamDefault(uint32_t index, float* out) const {
    const ParamDeclaration* p = GetParamDeclaration(index);
    // On failure the caller's value is left untouched.
    if (!p)
        return false;
    *out = p->defaultValue;
    return true;
}

RangeRecord CFFGLPluginManager::GetParamRange(uint32_t index) const {
    const ParamDeclaration* p = GetParamDeclaration(index);
    if (p && p->hasRange)
        return p->range;
    return RangeRecord{0.0f, 1.0f};
}

} // namespace ffgl
