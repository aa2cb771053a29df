// The rendering mode of glowbound-render: a show rendered offline through the plugin on a headless GL
// context, to a picture, a PNG sequence, a GIF, an MP4 or a contact sheet of every style.
#pragma once

#include <string>

namespace render_tool {

// Runs the mode; `defaultPlugin` is used when no plugin path is given. The exit code of the program: 0 done,
// 1 the render failed, 2 bad arguments or unusable files (nothing written).
int run(int argc, char** argv, const std::string& defaultPlugin);

// The usage text of the mode.
const char* usage();

} // namespace render_tool
