// Loading the plugin and checking a run's files and settings against it.
#include "Session.h"

#include "Exit.h"
#include "Presets.h"

#include <cstdio>
#include <filesystem>

namespace render_tool {

// Fills a Session in the order its parts depend on each other and cleans up the home folder it may
// have made. prepare() gathers name and value pairs, loads the plugin, resolves the pairs against
// the parameters it reports, then reads the sound and prepares the input. The resolved writes stay
// in the Session for the renderers to give to each instance.
Session::~Session() {
    // With an error_code, remove_all reports a failed removal through it instead of throwing out
    // of the destructor.
    std::error_code ec;
    if (!madeHome.empty())
        std::filesystem::remove_all(madeHome, ec); // the link only, not the folder it points to
}

int prepare(Session& s, std::string& problem) {
    const RenderJob& job = s.job;
    std::vector<host::NamedValue> pairs;
    if (!job.preset.empty()) {
        if (!checkPreset(job.preset, problem))
            return kExitUsage;
        // Placed ahead of the user's settings, so a --set of "Preset File" comes later in the
        // writes. The path is made absolute, so it holds whatever the working folder is.
        pairs.push_back({"Preset File", std::filesystem::absolute(job.preset).string(), "--preset"});
    }
    // Has to come before the plugin is loaded, so that HOME already points to the chosen folder
    // when the plugin's code first runs.
    if (!job.discover.empty() && !useDocumentsFolder(job.discover, s.madeHome, problem))
        return kExitUsage;
    pairs.insert(pairs.end(), job.settings.begin(), job.settings.end());

    if (!s.plugin.load(s.job.plugin, &problem))
        return kExitUsage;
    if (!s.plugin.initialise()) {
        problem = job.plugin + " refused to initialise";
        return kExitFailed;
    }
    s.params = s.plugin.params();
    if (!s.plugin.identity().acceptsTime)
        std::fprintf(stderr, "glowbound-render: the plugin takes no host time; its animation runs on its own "
                             "clock, so frames may differ from run to run\n");
    for (const host::NamedValue& nv : pairs) {
        host::ParamWrite w;
        std::string why;
        if (!host::resolveParam(s.params, nv, w, why)) {
            // Messages about a --set pair stand alone; the others start with their origin, as in
            // "--preset: ...".
            problem = (nv.origin == "--set" ? "" : nv.origin + ": ") + why;
            return kExitUsage;
        }
        // An empty file name is let through unchecked, so a file parameter can be set to nothing.
        if (w.type == ffgl::TypeFile && !w.text.empty() && !fileReadable(w.text)) {
            problem = "cannot read " + w.text + " for \"" + w.name + "\"";
            return kExitUsage;
        }
        s.writes.push_back(w);
    }
    // "Audio FFT" is found by its usage, as a host finds the buffer it feeds.
    for (const host::ParamInfo& p : s.params) {
        if (p.type == ffgl::TypeBuffer && p.usage == ffgl::UsageFft)
            s.fftIndex = p.index;
    }
    if (!job.audio.empty()) {
        if (!readAudio(job.audio, s.audio, problem))
            return kExitUsage;
        // Not an error: the run goes on with the index at -1.
        if (s.fftIndex < 0)
            std::fprintf(stderr,
                         "glowbound-render: the plugin takes no audio spectrum; --audio only adds sound\n");
    }
    if (!s.input.prepare(job.input, problem))
        return kExitUsage;
    return 0;
}

} // namespace render_tool
