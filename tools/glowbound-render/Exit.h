// How the rendering mode ends: its exit codes, and the one place that tells the user why it stopped.
#pragma once

#include <cstdio>
#include <string>

namespace render_tool {

constexpr int kExitFailed = 1; // the render failed
constexpr int kExitUsage = 2;  // bad arguments or unusable files: nothing was written

// Prints `what` on stderr (with the pointer to --help for a usage error) and returns `code`.
inline int complain(int code, const std::string& what) {
    std::fprintf(stderr, "glowbound-render: %s\n", what.c_str());
    if (code == kExitUsage)
        std::fprintf(stderr, "glowbound-render: --help shows the usage\n");
    return code;
}

} // namespace render_tool
