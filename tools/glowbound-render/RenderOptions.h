// The preview tool's command line, read into a plain record before anything is loaded or written.
#pragma once

#include "host/ParamByName.h"

#include <string>
#include <vector>

namespace render_tool {

struct RenderJob {
    std::string plugin;                            // empty: Glowbound.so beside the program
    std::string out;                               // --out: the clip, picture or sequence
    std::string contactSheet;                      // --contact-sheet: one labelled tile per style
    std::string input;                             // --input: PNG, JPEG or video; empty: the moving test card
    int32_t width = 0, height = 0;                 // --size; 0: the input's size, or 640x360
    int32_t hardwareWidth = 0, hardwareHeight = 0; // --hardware-size of the input texture
    std::string preset;                            // --preset: typed into "Preset File"
    std::string discover;                          // --discover: the Documents folder to discover from
    std::vector<host::NamedValue> settings;        // --set and --params pairs, in the order given
    double time = 0.0;                             // --time: the moment of the first frame
    bool timeGiven = false;
    int frames = 1;
    double fps = 30.0;
    double bpm = 120.0;
    std::string audio;
    float audioGain = 1.0f;
    int32_t tileWidth = 240, tileHeight = 135; // --tile
    int columns = 4;
    bool quiet = false;
};

// Reads the arguments (argv[0] is the program). False with `problem` for anything it cannot use; files named
// by --params are read here.
bool parseRenderArgs(int argc, char** argv, RenderJob& job, std::string& problem);

// "WxH" with both between 1 and 16384.
bool parseSize(const std::string& text, int32_t& width, int32_t& height);

} // namespace render_tool
