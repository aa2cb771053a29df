// A one-line progress bar on stderr for renders longer than a second: frames done, frames per second and time
// left. Drawn only when stderr is a terminal.
#pragma once

#include <string>

namespace render_tool {

class Progress {
public:
    Progress(const std::string& what, int total, bool enabled);
    ~Progress() { finish(); }
    void step(int done); // `done` frames of the total are finished
    void finish();       // clears the line, if one was drawn

private:
    std::string what_;
    int total_ = 0;
    bool enabled_ = false;
    bool drawn_ = false;
    double start_ = 0.0;
    double lastDraw_ = 0.0;
};

// Seconds of the process's monotonic clock, for measuring how long a render takes.
double wallSeconds();

// The bar's text for a state, without the carriage return (e.g. "[=====     ] 12/24 frames  8.1 fps  1 s
// left").
std::string progressLine(const std::string& what, int done, int total, double elapsed, int barWidth = 24);

} // namespace render_tool
