// Reading the command line.
#include "RenderOptions.h"

#include <cmath>
#include <cstdio>

namespace render_tool {
namespace {

// Options that take a value, and those that do not.
const char* const kValued[] = {"--out",    "--contact-sheet", "--input", "--size",   "--hardware-size",
                               "--preset", "--discover",      "--set",   "--params", "--time",
                               "--frames", "--fps",           "--bpm",   "--audio",  "--audio-gain",
                               "--tile",   "--columns"};
// Serves the spelling suggestions only: the parser compares with "--quiet" itself, so a new flag
// needs a branch in parseRenderArgs() as well.
const char* const kFlags[] = {"--quiet"};

// Both ends of the range are allowed. On failure `out` keeps its value, so the job's default
// stays, and `problem` names the option, the range and the text given.
bool number(const std::string& option, const std::string& text, double lo, double hi, double& out,
            std::string& problem) {
    double v = 0.0;
    if (!host::parseNumber(text, v) || v < lo || v > hi) {
        char range[96];
        std::snprintf(range, sizeof range, "%g to %g", lo, hi);
        problem = option + " takes a number from " + range + ", not \"" + text + "\"";
        return false;
    }
    out = v;
    return true;
}

// Goes through number() first, so the value is known to lie between two ints before the conversion
// and int(v) cannot overflow. 12.0 is taken as 12, while 12.5 is refused.
bool wholeNumber(const std::string& option, const std::string& text, int lo, int hi, int& out,
                 std::string& problem) {
    double v = 0.0;
    if (!number(option, text, lo, hi, v, problem))
        return false;
    if (v != std::floor(v)) {
        problem = option + " takes a whole number, not \"" + text + "\"";
        return false;
    }
    out = int(v);
    return true;
}

// Stores one option's value in the job. A repeated option replaces the earlier value, except --set
// and --params, which add to the settings in command-line order. Every name in kValued needs a
// branch here: without one the function would return true and the value would be dropped silently.
bool takeValue(RenderJob& job, const std::string& option, const std::string& value, std::string& problem) {
    double d = 0.0;
    if (option == "--out")
        job.out = value;
    else if (option == "--contact-sheet")
        job.contactSheet = value;
    else if (option == "--input")
        job.input = value;
    else if (option == "--preset")
        job.preset = value;
    else if (option == "--discover")
        job.discover = value;
    else if (option == "--audio")
        job.audio = value;
    else if (option == "--size" || option == "--hardware-size" || option == "--tile") {
        // Parsed into locals, so a malformed size leaves the job unchanged. The conditionals
        // further down yield the fields themselves, so each assignment writes to the chosen one;
        // their last arm stands for --hardware-size.
        int32_t w = 0, h = 0;
        if (!parseSize(value, w, h)) {
            problem = option + " takes WxH, e.g. 640x360, not \"" + value + "\"";
            return false;
        }
        (option == "--size" ? job.width : option == "--tile" ? job.tileWidth : job.hardwareWidth) = w;
        (option == "--size" ? job.height : option == "--tile" ? job.tileHeight : job.hardwareHeight) = h;
    } else if (option == "--set") {
        host::NamedValue nv;
        if (!host::splitNameValue(value, "--set", nv)) {
            problem = "--set takes NAME=VALUE, e.g. --set \"Style=Cyber HUD\", not \"" + value + "\"";
            return false;
        }
        job.settings.push_back(nv);
    } else if (option == "--params") {
        return host::readNamedValues(value, job.settings, problem);
    } else if (option == "--time") {
        // Lets renderSheet() tell an explicit --time 0 from no --time at all, for which it uses 2
        // s.
        job.timeGiven = true;
        return number(option, value, 0.0, 86400.0, job.time, problem);
    } else if (option == "--frames") {
        return wholeNumber(option, value, 1, 1000000, job.frames, problem);
    } else if (option == "--columns") {
        return wholeNumber(option, value, 1, 64, job.columns, problem);
    } else if (option == "--fps") {
        // The lower limit also keeps the frame loop's k / fps away from a division by zero.
        return number(option, value, 0.1, 1000.0, job.fps, problem);
    } else if (option == "--bpm") {
        // The plugin takes a host's tempo strictly between 1 and 1000.
        if (!number(option, value, 1.0, 1000.0, job.bpm, problem))
            return false;
        // number() lets the ends of its range through, so exactly 1 and exactly 1000 have to be
        // turned away separately.
        if (job.bpm <= 1.0 || job.bpm >= 1000.0) {
            problem = "--bpm takes a tempo above 1 and below 1000";
            return false;
        }
    } else if (option == "--audio-gain") {
        if (!number(option, value, 0.0, 1000.0, d, problem))
            return false;
        job.audioGain = float(d);
    }
    return true;
}

// Takes the ending in all lower or all upper case, not mixed as in ".Png". The length test asks
// for at least one character before it, so ".png" alone fails.
bool endsWithPng(const std::string& name) {
    return name.size() > 4 &&
           (name.compare(name.size() - 4, 4, ".png") == 0 || name.compare(name.size() - 4, 4, ".PNG") == 0);
}

} // namespace

bool parseSize(const std::string& text, int32_t& width, int32_t& height) {
    int a = 0, b = 0;
    // Catches trailing text: "640x360" converts two items and passes, "640x360p" converts a third
    // into `rest` and is refused. The outputs are written only on success.
    char rest = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &a, &b, &rest) != 2 || a < 1 || b < 1 || a > 16384 || b > 16384)
        return false;
    width = a;
    height = b;
    return true;
}

// Reads the arguments from left to right, then checks the combinations, which can only be judged
// once all are known. It stops at the first problem and may leave the job partly filled, so a job
// from a failed call is not for use.
bool parseRenderArgs(int argc, char** argv, RenderJob& job, std::string& problem) {
    std::vector<std::string> known;
    for (const char* o : kValued)
        known.push_back(o);
    for (const char* o : kFlags)
        known.push_back(o);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        bool valued = false;
        for (const char* o : kValued)
            valued = valued || a == o;
        if (valued) {
            if (i + 1 >= argc) {
                problem = a + " needs a value";
                return false;
            }
            // The next argument is taken as the value even when it starts with a dash, so "--time
            // -1" gets the range message and not "unknown option".
            if (!takeValue(job, a, argv[++i], problem))
                return false;
        } else if (a == "--quiet") {
            job.quiet = true;
        } else if (a.size() > 1 && a[0] == '-') {
            problem = "unknown option " + a;
            const std::vector<std::string> close = host::closeMatches(a, known);
            if (!close.empty())
                problem += "; did you mean " + close[0] + "?";
            return false;
        } else if (job.plugin.empty()) {
            // The first bare argument is the plugin path. A lone "-" lands here too, since the
            // option test above asks for more than one character.
            job.plugin = a;
        } else {
            problem = "unexpected argument " + a + " (the plugin is already " + job.plugin + ")";
            return false;
        }
    }
    // The two tests are equal when neither output or both are given; whether job.out is empty then
    // tells which message fits.
    if (job.out.empty() == job.contactSheet.empty()) {
        problem = job.out.empty() ? "say where to write: --out NAME or --contact-sheet FILE.png"
                                  : "give either --out or --contact-sheet, not both";
        return false;
    }
    if (!job.contactSheet.empty() && !endsWithPng(job.contactSheet)) {
        problem = "the contact sheet is a PNG: --contact-sheet FILE.png";
        return false;
    }
    if (!job.preset.empty() && !job.discover.empty()) {
        problem = "give either --preset or --discover, not both";
        return false;
    }
    return true;
}

} // namespace render_tool
