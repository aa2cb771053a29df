// The host's single entry point: every function code routed to the prototype or to a live instance.
#pragma once

#include "ffgl/Plugin.h"

namespace ffgl {

// What a plugin library registers once: its identity, its factory and its library-wide hooks.
struct PluginRegistration {
    CFFGLPlugin* (*factory)() = nullptr; // one new instance; may throw
    PluginInfoRecord info{};
    ExtendedInfoRecord extended{};
    const char* shortName = nullptr;
    bool (*loadGl)() = nullptr;   // instance creation fails when this answers false; null: no check
    void (*teardown)() = nullptr; // run when the host de-initialises the library
};

// Answers one host call. Never throws: any exception answers failure.
Mixed dispatch(const PluginRegistration& plugin, uint32_t code, Mixed input, void* instance) noexcept;

// Whether any host has asked for a parameter range in this process: from then on ranged values that the host
// sets and reads travel in parameter units instead of 0..1. Set once, never cleared while the library is
// loaded. Defaults travel in parameter units regardless.
bool hostUsesRanges();

// Tests only: forget that a host asked for ranges, as a fresh load of the library would.
void resetHostUsesRangesForTesting();

// The plugin's log callback as the host registered it. Stored, never called: the plugin logs nothing.
using LogCallback = void (*)(const char*);
void setLogCallback(LogCallback callback);

} // namespace ffgl
