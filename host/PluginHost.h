// A small FFGL host of our own: loads any plugin library and drives it through plugMain as a host does.
#pragma once

#include "ffgl/Abi.h"

#include <string>
#include <vector>

namespace host {

using PlugMainFn = ffgl::Mixed (*)(uint32_t code, ffgl::Mixed input, void* instance);

struct PluginIdentity {
    uint32_t apiMajor = 0, apiMinor = 0;
    std::string uniqueId; // 4 bytes, trailing zero bytes dropped
    std::string name;     // 16 bytes, trailing zero bytes dropped
    uint32_t type = 0;
    uint32_t versionMajor = 0, versionMinor = 0;
    std::string description, about, shortName;
    uint32_t minInputs = 0, maxInputs = 0;
    bool acceptsTime = false;
};

struct ElementInfo {
    std::string name;
    float value = 0.0f;
};

// One parameter as the static description queries report it.
struct ParamInfo {
    uint32_t index = 0;
    std::string name;
    uint32_t type = 0;
    float defaultValue = 0.0f;
    std::string defaultText; // text and file parameters
    ffgl::RangeRecord range{0.0f, 1.0f};
    std::string group;
    uint32_t elementCount = 0;
    std::vector<ElementInfo> elements; // option parameters
    std::vector<std::string> extensions;
    uint32_t usage = 0;
    bool visible = true;
    bool isText() const { return type == ffgl::TypeText || type == ffgl::TypeFile; }
};

const char* paramTypeName(uint32_t type);

class PluginHost {
public:
    PluginHost() = default;
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Opens the library and finds plugMain; false with a reason otherwise.
    bool load(const std::string& path, std::string* error);
    // De-initialises (when initialised) and closes the library.
    void unload();
    bool loaded() const { return plugMain_ != nullptr; }

    ffgl::Mixed call(uint32_t code, ffgl::Mixed input, void* instance = nullptr) const;
    ffgl::Mixed call(uint32_t code, uint32_t number, void* instance = nullptr) const;
    ffgl::Mixed call(uint32_t code, const void* record, void* instance = nullptr) const;
    // Low 32 bits of a call's result, as hosts compare them.
    static uint32_t low(ffgl::Mixed m) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m.p)); }

    bool initialise();
    bool deinitialise();
    PluginIdentity identity() const;
    // The whole parameter table, queried per parameter in the order hosts use (the range query included).
    std::vector<ParamInfo> params() const;
    ParamInfo param(uint32_t index) const;

    // ---- instances ----
    void* instantiate(uint32_t width, uint32_t height);
    bool deinstantiate(void* instance);
    bool setFloat(void* instance, uint32_t index, float value);
    float getFloat(void* instance, uint32_t index) const;
    bool setText(void* instance, uint32_t index, const char* text);
    std::string getText(void* instance, uint32_t index) const;
    std::string display(void* instance, uint32_t index) const;
    bool setElement(void* instance, uint32_t index, uint32_t element, float value);
    // Code 39: the host's name and version, as a host tells them after creating an instance.
    bool setHostInfo(void* instance, const char* name, const char* version);

private:
    void* handle_ = nullptr;
    PlugMainFn plugMain_ = nullptr;
    bool initialised_ = false;
};

} // namespace host
