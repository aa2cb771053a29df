// Routing of host calls: global queries to a prototype instance, instance calls to live instances only.
#include "ffgl/Dispatch.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace ffgl {
namespace {

// Turns a host call, made of a function code, one pointer-sized input and an optional instance
// handle, into calls on C++ objects. dispatch looks the handle up among the live instances,
// answers the codes that work without an instance, and only then goes on to those that need one.
// Declarations come from the named instance or else from a prototype made on first need.
// InstantiateGL adds an instance to the list and DeinstantiateGL removes it. The library's lock
// covers the list and the prototype pointer, but not the work done on an instance found there.
// Exceptions end in dispatch as a failure code.
std::atomic<bool> gHostUsesRanges{false};
std::atomic<LogCallback> gLogCallback{nullptr};

// Library-wide state: the prototype that answers global queries and the handles of live instances.
// A handle the host passes back is only trusted when it is in the list, so a stale or stray one fails.
struct Library {
    std::mutex lock;
    std::unique_ptr<CFFGLPlugin> prototype;
    // Owning, despite the raw pointers: an instance belongs to this list from the release in
    // instantiate until deinstantiate takes it out.
    std::vector<CFFGLPlugin*> live;
};

// A function-local static is built on first use, and the language makes that safe when two threads
// arrive together.
Library& library() {
    static Library lib;
    return lib;
}

// Writes through p to define all the bits of the result; storing into u would leave the upper half
// of a 64-bit value unspecified.
Mixed number(uint32_t v) {
    Mixed m;
    m.p = reinterpret_cast<void*>(static_cast<uintptr_t>(v)); // zero-extended: FAIL is 0x00000000FFFFFFFF
    return m;
}

// Hands out the address itself without copying, so what it points to has to outlast the call. The
// const_cast is there only because the union holds a plain void*.
Mixed pointer(const void* p) {
    Mixed m;
    m.p = const_cast<void*>(p);
    return m;
}

// Only the low 32 bits of a numeric input are defined.
uint32_t low32(Mixed input) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(input.p));
}

// Null when there is no factory or it returns null; the next query then tries again. The prototype
// gets no InitGL from here, so it must be able to answer for its declarations without GL. The
// pointer stays valid until deinitialise.
CFFGLPlugin* prototype(const PluginRegistration& plugin) {
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.lock);
    // The factory runs under the lock, which is not recursive: a plugin constructor must not call
    // back into dispatch.
    if (!lib.prototype && plugin.factory)
        lib.prototype.reset(plugin.factory());
    return lib.prototype.get();
}

// Compares addresses and does not touch the object behind an unknown handle. The lock is gone once
// the pointer is returned, so the host must not destroy an instance while another call is working
// on it.
CFFGLPlugin* liveInstance(void* handle) {
    if (!handle)
        return nullptr;
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.lock);
    auto it = std::find(lib.live.begin(), lib.live.end(), static_cast<CFFGLPlugin*>(handle));
    return it == lib.live.end() ? nullptr : *it;
}

// Nothing enters the list until GL is loaded and InitGL has succeeded, so other calls cannot reach
// a half-built instance. On every earlier exit the unique_ptr deletes it.
Mixed instantiate(const PluginRegistration& plugin, Mixed input) {
    if (plugin.loadGl && !plugin.loadGl())
        return number(kFail);
    if (!plugin.factory)
        return number(kFail);
    std::unique_ptr<CFFGLPlugin> created(plugin.factory());
    if (!created)
        return number(kFail);
    // Stays all zeros when the host sends no viewport.
    ViewportRecord viewport{};
    if (input.p)
        std::memcpy(&viewport, input.p, sizeof viewport); // valid only during the call
    // DeInitGL is not called after a failed InitGL; whatever was created by then is left to InitGL
    // or the destructor to release.
    if (created->InitGL(&viewport) != kSuccess)
        return number(kFail);
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.lock);
    // Listed before it is released: if push_back throws, the unique_ptr still owns the instance
    // and deletes it.
    lib.live.push_back(created.get());
    return pointer(created.release());
}

Mixed deinstantiate(void* handle) {
    CFFGLPlugin* inst = nullptr;
    {
        Library& lib = library();
        std::lock_guard<std::mutex> lock(lib.lock);
        // Searched again although dispatch has just done so, because finding and erasing under one
        // lock lets only one of two simultaneous calls take the instance.
        auto it = std::find(lib.live.begin(), lib.live.end(), static_cast<CFFGLPlugin*>(handle));
        if (it == lib.live.end())
            return number(kFail);
        inst = *it;
        lib.live.erase(it);
    }
    // The handle is already invalid here and the lock is free, so DeInitGL can take its time. The
    // unique_ptr deletes the instance even if DeInitGL throws.
    std::unique_ptr<CFFGLPlugin> owned(inst);
    owned->DeInitGL();
    return number(kSuccess);
}

// Drops the prototype before teardown runs, and runs teardown outside the lock. Live instances are
// not touched, and a later query would build a new prototype.
void deinitialise(const PluginRegistration& plugin) {
    {
        Library& lib = library();
        std::lock_guard<std::mutex> lock(lib.lock);
        lib.prototype.reset();
    }
    if (plugin.teardown)
        plugin.teardown();
}

// Copies at most max bytes and no terminator, as the string queries ask.
Mixed writeString(const std::string& text, StringQueryRecord* query) {
    if (!query || !query->buffer.address || query->buffer.maxToWrite == 0)
        return number(kFail);
    // "Position" with room for 5 becomes "Posit" and still counts as success. A shorter text
    // leaves the rest of the buffer as it was, so its end is visible only if the host cleared the
    // buffer first.
    size_t n = std::min<size_t>(text.size(), query->buffer.maxToWrite);
    std::memcpy(query->buffer.address, text.data(), n);
    return number(kSuccess);
}

Mixed globalQuery(const PluginRegistration& plugin, uint32_t code, Mixed input, CFFGLPlugin* inst) {
    CFFGLPlugin* proto = prototype(plugin);
    if (!proto)
        return number(kFail);
    // Declarations are the same in every instance; the instance answers when the host names one.
    const CFFGLPluginManager& decl = inst ? *inst : *proto;
    // Holds a parameter index or, for GetPluginCaps, a capability code. For queries that pass a
    // record it is merely part of an address and goes unused.
    const uint32_t index = low32(input);

    switch (code) {
    case GetNumParameters:
        return number(decl.GetNumParams());
    case GetParameterName: {
        const ParamDeclaration* p = decl.GetParamDeclaration(index);
        // Null for an unknown index, since a host expecting a string would take kFail for the
        // address 0xFFFFFFFF.
        return pointer(p ? p->name.c_str() : nullptr);
    }
    case GetParameterDefault: {
        const ParamDeclaration* p = decl.GetParamDeclaration(index);
        if (!p)
            return number(kFail);
        // Text parameters answer with a pointer, the others with float bits, so the host must know
        // the type to read the result. A default of 1.0 travels as 0x3F800000.
        if (decl.IsTextParam(index))
            return pointer(p->defaultText.c_str());
        float v = 0.0f;
        decl.GetParamDefault(index, &v); // in parameter units before and after any range query
        return number(floatBits(v));
    }
    case GetParameterType: {
        const ParamDeclaration* p = decl.GetParamDeclaration(index);
        return number(p ? p->type : kFail);
    }
    case GetPluginCaps:
        switch (index) {
        case CapSetTime:
            return number(1);
        case CapMinInputs:
            return number(decl.GetMinInputs());
        case CapMaxInputs:
            return number(decl.GetMaxInputs());
        default:
            return number(0); // unsupported, never failure
        }
    case GetNumParameterElements: {
        const ParamDeclaration* p = decl.GetParamDeclaration(index);
        if (!p)
            return number(kFail);
        if (p->type == TypeOption)
            return number(static_cast<uint32_t>(p->elementNames.size()));
        if (p->type == TypeBuffer)
            return number(p->bufferElements);
        return number(1);
    }
    case GetParameterUsage: {
        const ParamDeclaration* p = decl.GetParamDeclaration(index);
        return number(p ? p->usage : kFail);
    }
    case GetParameterElementName:
    case GetParameterElementValue: {
        const auto* q = static_cast<const ElementQueryRecord*>(input.p);
        const ParamDeclaration* p = q ? decl.GetParamDeclaration(q->paramIndex) : nullptr;
        // A missing record leaves p null, so q is not read. The limit comes from elementNames
        // alone, which obliges elementValues to be at least as long.
        bool ok = p && q->elementIndex < p->elementNames.size();
        if (code == GetParameterElementName)
            return pointer(ok ? p->elementNames[q->elementIndex].c_str() : nullptr);
        // Read as a float, kFail is a NaN and so cannot be mistaken for an ordinary element value.
        return number(ok ? floatBits(p->elementValues[q->elementIndex]) : kFail);
    }
    case GetRange: {
        // Set before the record is checked, so even a query without one switches the mode, for the
        // whole library and until the test reset.
        gHostUsesRanges.store(true); // the host speaks parameter units from now on
        auto* q = static_cast<RangeQueryRecord*>(input.p);
        if (!q)
            return number(kFail);
        // The record is question and answer in one: index is read from it and range written back.
        // The index is passed on unchecked.
        q->range = decl.GetParamRange(q->index);
        return number(kSuccess);
    }
    default:
        break;
    }
    return number(kFail);
}

} // namespace

bool hostUsesRanges() {
    // Relaxed is enough because the flag stands alone; no other data is published through it.
    return gHostUsesRanges.load(std::memory_order_relaxed);
}
void resetHostUsesRangesForTesting() {
    gHostUsesRanges.store(false);
}
void setLogCallback(LogCallback callback) {
    gLogCallback.store(callback);
}

Mixed dispatch(const PluginRegistration& plugin, uint32_t code, Mixed input, void* handle) noexcept {
    try {
        // A stale or unknown handle becomes null, which is not yet an error: GetNumParameters is
        // then answered by the prototype, while SetParameter fails further down.
        CFFGLPlugin* inst = liveInstance(handle);
        switch (code) {
        case GetInfo:
            // The host gets the address of the registration's own record, so the registration has
            // to stay alive as long as the host may read it.
            return pointer(&plugin.info);
        case GetExtendedInfo:
            return pointer(&plugin.extended);
        case GetPluginShortName:
            return pointer(plugin.shortName);
        case InitialiseV2:
            return number(prototype(plugin) ? kSuccess : kFail);
        case Deinitialise:
            deinitialise(plugin);
            return number(kSuccess);
        case InstantiateGL:
            return instantiate(plugin, input);
        case GetNumParameters:
        case GetParameterName:
        case GetParameterDefault:
        case GetParameterType:
        case GetPluginCaps:
        case GetNumParameterElements:
        case GetParameterUsage:
        case GetParameterElementName:
        case GetParameterElementValue:
        case GetRange:
            return globalQuery(plugin, code, input, inst);
        case GetThumbnail: {
            // No thumbnail: the host shows its own placeholder.
            if (auto* t = static_cast<ThumbnailRecord*>(input.p)) {
                t->width = 0;
                t->height = 0;
            }
            return number(kFail);
        }
        case GetNumFileParameterExtensions:
        case GetFileParameterExtension:
        case GetParameterVisibility:
        case GetNumElementSeparators:
        case GetSeparatorElementIndex:
        case GetParameterGroup: {
            CFFGLPlugin* proto = prototype(plugin);
            if (!proto)
                return number(kFail);
            const CFFGLPluginManager& decl = inst ? *inst : *proto;
            if (code == GetNumFileParameterExtensions) {
                const ParamDeclaration* p = decl.GetParamDeclaration(low32(input));
                // An unknown index counts as having no extensions instead of failing.
                return number(p ? static_cast<uint32_t>(p->extensions.size()) : 0);
            }
            if (code == GetFileParameterExtension) {
                const auto* q = static_cast<const ElementQueryRecord*>(input.p);
                const ParamDeclaration* p = q ? decl.GetParamDeclaration(q->paramIndex) : nullptr;
                bool ok = p && q->elementIndex < p->extensions.size();
                return pointer(ok ? p->extensions[q->elementIndex].c_str() : nullptr);
            }
            // Each declared parameter is reported visible; only an undeclared index fails.
            if (code == GetParameterVisibility)
                return number(decl.GetParamDeclaration(low32(input)) ? 1u : kFail);
            if (code == GetNumElementSeparators)
                return number(0);
            if (code == GetSeparatorElementIndex)
                return number(kFail);
            // The group name goes into a buffer supplied by the host, unlike the parameter name,
            // which is returned as a pointer.
            auto* q = static_cast<StringQueryRecord*>(input.p);
            const ParamDeclaration* p = q ? decl.GetParamDeclaration(q->paramIndex) : nullptr;
            if (!p)
                return number(kFail);
            return writeString(p->group, q);
        }
        default:
            break;
        }

        // Everything below acts on one live instance.
        if (!inst)
            return number(kFail);
        switch (code) {
        case DeinstantiateGL:
            return deinstantiate(inst);
        case ProcessOpenGL:
            return number(inst->ProcessOpenGL(static_cast<ProcessOpenGLRecord*>(input.p)));
        case GetParameterDisplay:
            return pointer(inst->GetParameterDisplay(low32(input)));
        case SetParameter: {
            const auto* r = static_cast<const SetParameterRecord*>(input.p);
            if (!r)
                return number(kFail);
            // The type decides how value is read: the whole pointer for text, otherwise only the
            // low 32 bits as a float, where 0x3F000000 means 0.5.
            if (inst->IsTextParam(r->index))
                return number(inst->SetTextParameter(r->index, static_cast<const char*>(r->value.p)));
            return number(inst->SetFloatParameter(r->index, bitsFloat(low32(r->value))));
        }
        case GetParameter: {
            const uint32_t index = low32(input);
            if (inst->IsTextParam(index))
                return pointer(inst->GetTextParameter(index));
            // Checked before the value is fetched, so an undeclared index gives kFail and not the
            // bits of some number.
            if (!inst->GetParamDeclaration(index))
                return number(kFail);
            return number(floatBits(inst->GetFloatParameter(index)));
        }
        case GetInputStatus:
            return number(inst->GetInputStatus(low32(input)));
        case SetTime: {
            // Time comes by address because a double takes 64 bits and a number in Mixed has only
            // 32.
            const auto* seconds = static_cast<const double*>(input.p);
            return number(seconds ? inst->SetTime(*seconds) : kFail);
        }
        case Connect:
            return number(inst->Connect());
        case Disconnect:
            return number(inst->Disconnect());
        case Resize:
            return number(inst->Resize(static_cast<const ViewportRecord*>(input.p)));
        case SetParameterElementValue: {
            const auto* r = static_cast<const SetElementValueRecord*>(input.p);
            // Sets one element per call; a missing record ends the test before anything is read
            // from it.
            bool ok =
                r && inst->SetParamElementValue(r->paramIndex, r->elementIndex, bitsFloat(low32(r->value)));
            return number(ok ? kSuccess : kFail);
        }
        case SetBeatInfo: {
            const auto* r = static_cast<const BeatInfoRecord*>(input.p);
            return number(r ? inst->SetBeatInfo(r->bpm, r->barPhase) : kFail);
        }
        case SetHostInfo: {
            const auto* r = static_cast<const HostInfoRecord*>(input.p);
            return number(r ? inst->SetHostInfo(r->name, r->version) : kFail);
        }
        case SetSampleRate:
            return number(inst->SetSampleRate(low32(input)));
        case GetParameterEvents: {
            // The plugin never changes its own parameters, so there is never an event to report.
            auto* q = static_cast<ParamEventsQueryRecord*>(input.p);
            if (!q)
                return number(kFail);
            q->numEvents = 0;
            return number(kSuccess);
        }
        default:
            return number(kFail); // retired CPU codes, top-left textures, display names, unknown codes
        }
    } catch (...) {
        // dispatch is noexcept, so an exception getting past this point would terminate the
        // process, host included.
        return number(kFail);
    }
}

} // namespace ffgl
