// Drawing the progress line.
#include "Progress.h"

#include "platform/Process.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace render_tool {

// Turns a count of finished frames and the time since construction into a line that redraws in
// place. The constructor notes the start, step() decides whether a redraw is due and prints the
// text of progressLine(), and finish() wipes it. Times come from steady_clock, which
// VirtualClock.cpp redefines, so they are real time only while the calling thread's clock is not
// steered.
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string progressLine(const std::string& what, int done, int total, double elapsed, int barWidth) {
    // A total of 0 shows a full bar instead of dividing by zero. `done` must stay within 0 to
    // `total`, or one of the two string lengths below goes negative and becomes huge as a size_t.
    const int filled = total > 0 ? done * barWidth / total : barWidth;
    std::string bar =
        "[" + std::string(size_t(filled), '=') + std::string(size_t(barWidth - filled), ' ') + "]";
    const double fps = elapsed > 0.0 ? done / elapsed : 0.0;
    char tail[96];
    if (fps > 0.0) {
        // At 12 of 24 after 1.6 s, fps is 7.5 and 12 / 7.5 = 1.6 s is left, shown as 2.
        const double left = (total - done) / fps;
        std::snprintf(tail, sizeof tail, " %d/%d %s  %.1f fps  %.0f s left", done, total, what.c_str(), fps,
                      std::ceil(left));
    } else {
        std::snprintf(tail, sizeof tail, " %d/%d %s", done, total, what.c_str());
    }
    return bar + tail;
}

Progress::Progress(const std::string& what, int total, bool enabled)
    : what_(what), total_(total), enabled_(enabled && platform::isTerminal(2)), start_(wallSeconds()) {}

void Progress::step(int done) {
    if (!enabled_)
        return;
    const double now = wallSeconds();
    // Quiet for the first second; then at most ten redraws a second, and always the last frame.
    if (now - start_ < 1.0 || (now - lastDraw_ < 0.1 && done < total_))
        return;
    lastDraw_ = now;
    drawn_ = true;
    std::fprintf(stderr, "\r%s\033[K", progressLine(what_, done, total_, now - start_).c_str());
    std::fflush(stderr);
}

void Progress::finish() {
    if (drawn_)
        std::fputs("\r\033[K", stderr);
    // Reset so that the destructor's own finish() does not wipe text printed on that line since.
    drawn_ = false;
}

} // namespace render_tool
