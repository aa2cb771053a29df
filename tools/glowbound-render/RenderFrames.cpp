// The rendering mode's entry: reads the command line, prepares the run, and renders a clip or a contact
// sheet.
#include "RenderFrames.h"

#include "Exit.h"
#include "RenderClip.h"
#include "RenderOptions.h"
#include "RenderSheet.h"
#include "Session.h"

#include "platform/Process.h"

namespace render_tool {

// Holds the help text and the top-level sequence of the rendering mode. run() parses the arguments
// into a RenderJob, creates the GL context, lets prepare() load and check everything into a
// Session, then passes that Session to the clip or the sheet renderer. Those return an exit code,
// which run() may still turn into a failure from the fault counts gathered in the Session. The
// defaults quoted in the help live in RenderJob, run() and renderSheet(), so a change there needs
// one here.
const char* usage() {
    return "       glowbound-render (--out NAME | --contact-sheet FILE.png) [options] [PLUGIN]\n"
           "  Renders a show through the plugin on a headless OpenGL context, as a host would.\n"
           "  Output, by name: FILE.png (the last frame), FILE-%04d.png or FOLDER/ (PNG sequence),\n"
           "  FILE.gif, FILE.mp4 (H.264; with --audio the sound is muxed in).\n"
           "  --contact-sheet FILE.png   one labelled tile per \"Style\" choice (--tile WxH, --columns N)\n"
           "  --preset FILE              an Advanced Output preset, as if typed into \"Preset File\"\n"
           "  --discover DOCUMENTS       discover the preset from this Documents folder, as the plugin does\n"
           "  --set NAME=VALUE           a parameter by its display name; options by choice name, switches\n"
           "                             on/off, colours #RRGGBB (e.g. --set \"Style=Cyber HUD\")\n"
           "  --params FILE              NAME=VALUE pairs, one a line ('#' starts a comment)\n"
           "  --input FILE               PNG, JPEG or a video (decoded by ffmpeg); default: a moving test "
           "card\n"
           "  --size WxH                 output size (default: the input's, or 640x360)\n"
           "  --time S                   time of the first frame (default 0; the contact sheet's default 2)\n"
           "  --frames N --fps F         N frames, F per second (default 1 frame, 30 fps); frame k is sent\n"
           "                             to the plugin as host time --time + k / F\n"
           "  --bpm B                    host tempo (default 120); the bar phase runs from 0 at time 0\n"
           "  --audio FILE.wav           sound whose spectrum feeds \"Audio FFT\" frame by frame\n"
           "  --audio-gain G             multiplies the spectrum (default 1: a full-scale sine reads 1)\n"
           "  --hardware-size WxH        input texture larger than its picture, as some hosts make them\n"
           "  --quiet                    no progress bar\n"
           "  Exit status: 0 written, 1 the render failed, 2 bad arguments or files (nothing written).\n";
}

// Each stage returns at its first failure with the reason printed. The job must outlive the
// Session, which keeps only a reference to it.
int run(int argc, char** argv, const std::string& defaultPlugin) {
    RenderJob job;
    std::string problem;
    if (!parseRenderArgs(argc, argv, job, problem))
        return complain(kExitUsage, problem);
    if (job.plugin.empty())
        job.plugin = defaultPlugin;
    platform::ignoreBrokenPipes();

    Session s(job);
    // The context comes before prepare(), which loads and initialises the plugin and needs it.
    if (!s.gl.create(&problem))
        return complain(kExitFailed, "no headless OpenGL context: " + problem);
    if (const int code = prepare(s, problem))
        return complain(code, problem);

    int32_t width = job.width, height = job.height;
    // Testing the width alone is enough: parseSize() accepts only sizes with both sides at least
    // 1, so 0 means --size was not given.
    if (width == 0) {
        width = s.input.naturalWidth() > 0 ? s.input.naturalWidth() : 640;
        height = s.input.naturalHeight() > 0 ? s.input.naturalHeight() : 360;
    }
    // The sheet takes its dimensions from --tile and --columns, so the size worked out above
    // serves clips only.
    int code = job.contactSheet.empty() ? renderClip(s, width, height) : renderSheet(s);
    // Refused frames do not stop the rendering: the output is already written by now, and only the
    // exit code and this message tell of them.
    if (code == 0 && s.refused > 0)
        code = complain(kExitFailed, std::to_string(s.refused) + " frame(s) refused by the plugin");
    // Sets the code without a message of its own, and only when nothing else has failed.
    if (code == 0 && s.stateFaults > 0)
        code = kExitFailed;
    // The plugin goes first, while the context it was loaded under still exists.
    s.plugin.unload();
    s.gl.destroy();
    return code;
}

} // namespace render_tool
