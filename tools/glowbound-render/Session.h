// One run of the rendering mode: the GL context, the loaded plugin and its parameters, the resolved settings,
// the sound and the input, shared by every plugin instance the run makes.
#pragma once

#include "AudioFft.h"
#include "InputSource.h"
#include "RenderOptions.h"

#include "host/GlContext.h"
#include "host/ParamByName.h"
#include "host/PluginHost.h"

#include <string>
#include <vector>

namespace render_tool {

struct Session {
    const RenderJob& job;
    host::GlContext gl;
    host::PluginHost plugin;
    std::vector<host::ParamInfo> params;  // as the plugin reports them
    std::vector<host::ParamWrite> writes; // --preset, --set and --params, resolved, in that order
    int64_t fftIndex = -1;                // the buffer the spectrum goes into; -1: the plugin takes none
    AudioTrack audio;
    SpectrumAnalyser analyser;
    InputSource input;
    int stateFaults = 0;  // frames that left GL state behind
    int refused = 0;      // frames the plugin refused
    std::string madeHome; // a home folder made for --discover, removed at the end

    explicit Session(const RenderJob& j) : job(j) {}
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// Checks everything before anything is written: the preset or Documents folder, the plugin and every
// parameter name and value, the sound and the input. 0, or the exit code with `problem`. Needs the GL context
// made.
int prepare(Session& s, std::string& problem);

} // namespace render_tool
