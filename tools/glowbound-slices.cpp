// Shows what Glowbound makes of an Advanced Output file, as JSON.
#include "tools/glowbound-slices/Outlines.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--outlines") == 0) {
            return fx::tool::runOutlinesCommand(argc, argv);
        }
    }
    std::fputs(
        "usage: glowbound-slices --outlines FILE [--view WxH] [--join] [--radius R] [--set NAME=VALUE ...]\n",
        stderr);
    return 2;
}
