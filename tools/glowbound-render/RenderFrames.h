// The rendering mode of glowbound-render: frames through the plugin on a headless GL context, to a PNG.
#pragma once

#include <string>

namespace render_tool {

// True when the arguments ask for rendering (--out).
bool wanted(int argc, char** argv);

// Runs the mode; `defaultPlugin` is used when no plugin path is given. The exit code of the program.
int run(int argc, char** argv, const std::string& defaultPlugin);

// One line per option, for the usage text.
const char* usage();

} // namespace render_tool
