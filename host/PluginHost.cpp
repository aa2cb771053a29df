// Loading a plugin library and the host side of every query.
#include "host/PluginHost.h"

#include "platform/DynamicLibrary.h"

#include <cstring>

namespace host {
namespace {

// Loads a plugin library and sends it each query through its one entry point, plugMain. The
// wrappers pack a number, a float's bits or a record's address into a Mixed, go through call, and
// read the answer's low part as a status or number, or its pointer as text, record or instance.
// load comes first, then initialise, instantiate and the calls on an instance; with no library
// loaded, call answers kFail by itself. Fixed-size text is cut at its first zero byte or at its
// full size, so it needs no terminator.
std::string fixedText(const char* bytes, size_t n) {
    size_t len = 0;
    while (len < n && bytes[len])
        ++len;
    return std::string(bytes, len);
}

// An address and the failure code share one field, so both null and kFail must be ruled out before
// it is read as text. The result is a copy.
std::string cString(ffgl::Mixed m) {
    const auto* s = static_cast<const char*>(m.p);
    if (!s || PluginHost::low(m) == ffgl::kFail)
        return std::string();
    return s;
}

} // namespace

const char* paramTypeName(uint32_t type) {
    switch (type) {
    case ffgl::TypeBoolean:
        return "boolean";
    case ffgl::TypeEvent:
        return "event";
    case ffgl::TypeStandard:
        return "standard";
    case ffgl::TypeOption:
        return "option";
    case ffgl::TypeBuffer:
        return "buffer";
    case ffgl::TypeInteger:
        return "integer";
    case ffgl::TypeFile:
        return "file";
    case ffgl::TypeText:
        return "text";
    case ffgl::TypeHue:
        return "hue";
    case ffgl::TypeSaturation:
        return "saturation";
    case ffgl::TypeBrightness:
        return "brightness";
    case ffgl::TypeAlpha:
        return "alpha";
    default:
        return "other";
    }
}

PluginHost::~PluginHost() {
    unload();
}

bool PluginHost::load(const std::string& path, std::string* error) {
    // Drops the previous plugin first, so a failed load leaves none loaded.
    unload();
    std::string why;
    handle_ = platform::openLibrary(path, &why);
    if (!handle_) {
        if (error)
            *error = "cannot open " + path + ": " + why;
        return false;
    }
    plugMain_ = reinterpret_cast<PlugMainFn>(platform::librarySymbol(handle_, "plugMain"));
    if (!plugMain_) {
        if (error)
            *error = path + " exports no plugMain";
        // Closed and cleared here so that a later unload does not close the same handle again.
        platform::closeLibrary(handle_);
        handle_ = nullptr;
        return false;
    }
    return true;
}

void PluginHost::unload() {
    // Deinitialising runs code inside the library, so it must come before the library is closed.
    // Releasing instances is left to the caller.
    if (initialised_)
        deinitialise();
    if (handle_)
        platform::closeLibrary(handle_);
    handle_ = nullptr;
    plugMain_ = nullptr;
}

ffgl::Mixed PluginHost::call(uint32_t code, ffgl::Mixed input, void* instance) const {
    if (!plugMain_) {
        ffgl::Mixed fail;
        fail.p = reinterpret_cast<void*>(uintptr_t{ffgl::kFail});
        return fail;
    }
    return plugMain_(code, input, instance);
}

// Callers write 0u, not 0: a plain 0 would convert to a pointer just as well and make the
// overloads ambiguous.
ffgl::Mixed PluginHost::call(uint32_t code, uint32_t number, void* instance) const {
    ffgl::Mixed in;
    in.p = reinterpret_cast<void*>(static_cast<uintptr_t>(number));
    return call(code, in, instance);
}

// Only the address is passed, so the record must live until the call returns; for some queries,
// such as GetRange, the plugin writes its answer into it.
ffgl::Mixed PluginHost::call(uint32_t code, const void* record, void* instance) const {
    ffgl::Mixed in;
    in.p = const_cast<void*>(record);
    return call(code, in, instance);
}

bool PluginHost::initialise() {
    initialised_ = low(call(ffgl::InitialiseV2, 0u)) == ffgl::kSuccess;
    return initialised_;
}

bool PluginHost::deinitialise() {
    // Cleared before the answer is known, so unload does not ask a second time if the plugin
    // refuses.
    initialised_ = false;
    return low(call(ffgl::Deinitialise, 0u)) == ffgl::kSuccess;
}

PluginIdentity PluginHost::identity() const {
    PluginIdentity id;
    if (const auto* info = static_cast<const ffgl::PluginInfoRecord*>(call(ffgl::GetInfo, 0u).p)) {
        id.apiMajor = info->apiMajor;
        id.apiMinor = info->apiMinor;
        id.uniqueId = fixedText(info->uniqueId, sizeof info->uniqueId);
        id.name = fixedText(info->name, sizeof info->name);
        id.type = info->type;
    }
    if (const auto* ext = static_cast<const ffgl::ExtendedInfoRecord*>(call(ffgl::GetExtendedInfo, 0u).p)) {
        id.versionMajor = ext->versionMajor;
        id.versionMinor = ext->versionMinor;
        id.description = ext->description ? ext->description : "";
        id.about = ext->about ? ext->about : "";
    }
    id.shortName = cString(call(ffgl::GetPluginShortName, 0u));
    id.minInputs = low(call(ffgl::GetPluginCaps, uint32_t{ffgl::CapMinInputs}));
    id.maxInputs = low(call(ffgl::GetPluginCaps, uint32_t{ffgl::CapMaxInputs}));
    id.acceptsTime = low(call(ffgl::GetPluginCaps, uint32_t{ffgl::CapSetTime})) == 1;
    return id;
}

ParamInfo PluginHost::param(uint32_t i) const {
    ParamInfo p;
    p.index = i;
    p.name = cString(call(ffgl::GetParameterName, i));
    p.type = low(call(ffgl::GetParameterType, i));
    const ffgl::Mixed def = call(ffgl::GetParameterDefault, i);
    // The type has to be read before this: a text default arrives as an address, other defaults as
    // the bits of a float.
    if (p.isText())
        p.defaultText = cString(def);
    else
        p.defaultValue = ffgl::bitsFloat(low(def));
    p.usage = low(call(ffgl::GetParameterUsage, i));
    ffgl::RangeQueryRecord range{i, {0.0f, 1.0f}};
    if (low(call(ffgl::GetRange, &range)) == ffgl::kSuccess)
        p.range = range.range;
    p.elementCount = low(call(ffgl::GetNumParameterElements, i));
    if (p.type == ffgl::TypeOption) {
        for (uint32_t e = 0; e < p.elementCount; ++e) {
            ffgl::ElementQueryRecord q{i, e};
            p.elements.push_back({cString(call(ffgl::GetParameterElementName, &q)),
                                  ffgl::bitsFloat(low(call(ffgl::GetParameterElementValue, &q)))});
        }
    }
    const uint32_t extensions = low(call(ffgl::GetNumFileParameterExtensions, i));
    // The limit of 64 bounds the loop however large a count comes back.
    for (uint32_t e = 0; e < extensions && e < 64; ++e) {
        ffgl::ElementQueryRecord q{i, e};
        p.extensions.push_back(cString(call(ffgl::GetFileParameterExtension, &q)));
    }
    p.visible = low(call(ffgl::GetParameterVisibility, i)) == 1;
    char group[256] = {};
    // The buffer is zeroed and offered one byte short, so the text still ends in a zero when the
    // plugin fills all 255 bytes.
    ffgl::StringQueryRecord gq{i, {group, sizeof group - 1}};
    if (low(call(ffgl::GetParameterGroup, &gq)) == ffgl::kSuccess)
        p.group = group;
    return p;
}

std::vector<ParamInfo> PluginHost::params() const {
    std::vector<ParamInfo> out;
    const uint32_t n = low(call(ffgl::GetNumParameters, 0u));
    // kFail in place of a count means no parameters; without the test it would serve as the loop's
    // limit.
    for (uint32_t i = 0; i < n && n != ffgl::kFail; ++i)
        out.push_back(param(i));
    return out;
}

void* PluginHost::instantiate(uint32_t width, uint32_t height) {
    ffgl::ViewportRecord viewport{0, 0, width, height};
    const ffgl::Mixed r = call(ffgl::InstantiateGL, &viewport);
    // Status and instance share the field: the low part is compared with kFail, but the full
    // pointer is returned.
    return low(r) == ffgl::kFail ? nullptr : r.p;
}

bool PluginHost::deinstantiate(void* instance) {
    return low(call(ffgl::DeinstantiateGL, 0u, instance)) == ffgl::kSuccess;
}

bool PluginHost::setFloat(void* instance, uint32_t index, float value) {
    ffgl::SetParameterRecord r{};
    r.index = index;
    // The float's bit pattern is widened into the pointer field; converting the number itself to
    // an integer would turn 0.5 into 0.
    r.value.p = reinterpret_cast<void*>(static_cast<uintptr_t>(ffgl::floatBits(value)));
    return low(call(ffgl::SetParameter, &r, instance)) == ffgl::kSuccess;
}

float PluginHost::getFloat(void* instance, uint32_t index) const {
    return ffgl::bitsFloat(low(call(ffgl::GetParameter, index, instance)));
}

bool PluginHost::setText(void* instance, uint32_t index, const char* text) {
    ffgl::SetParameterRecord r{};
    r.index = index;
    r.value.p = const_cast<char*>(text);
    return low(call(ffgl::SetParameter, &r, instance)) == ffgl::kSuccess;
}

// Only for parameters that hold text, since the answer is followed as an address.
std::string PluginHost::getText(void* instance, uint32_t index) const {
    return cString(call(ffgl::GetParameter, index, instance));
}

std::string PluginHost::display(void* instance, uint32_t index) const {
    const ffgl::Mixed m = call(ffgl::GetParameterDisplay, index, instance);
    if (!m.p || low(m) == ffgl::kFail)
        return std::string();
    // Reads 32 bytes at most, even if the plugin's text has no zero byte by then.
    return fixedText(static_cast<const char*>(m.p), 32);
}

bool PluginHost::setElement(void* instance, uint32_t index, uint32_t element, float value) {
    ffgl::SetElementValueRecord r{};
    r.paramIndex = index;
    r.elementIndex = element;
    // The same bit packing as in setFloat.
    r.value.p = reinterpret_cast<void*>(static_cast<uintptr_t>(ffgl::floatBits(value)));
    return low(call(ffgl::SetParameterElementValue, &r, instance)) == ffgl::kSuccess;
}

bool PluginHost::setHostInfo(void* instance, const char* name, const char* version) {
    const ffgl::HostInfoRecord r{name, version};
    return low(call(ffgl::SetHostInfo, &r, instance)) == ffgl::kSuccess;
}

} // namespace host
