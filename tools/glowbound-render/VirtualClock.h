// The clock the plugin reads, steered by the tool. Glowbound times its animation by the process's steady
// clock, not by the host time a host sends; an offline render must move that clock by exactly one frame step
// per frame, however long the frame took to draw. The tool's executable therefore carries its own
// std::chrono::steady_clock::now, exported so that the plugin's calls bind to it: on a thread where a time is
// set it reads that time, everywhere else the real monotonic clock.
#pragma once

namespace render_tool::virtual_clock {

// Seconds the steered clock reads at time 0 (a reading of 0 would mean "no previous frame" to a plugin).
constexpr double kBase = 1000.0;

// From now on, on the calling thread, the steady clock reads kBase + seconds.
void set(double seconds);
// The calling thread reads the real clock again.
void release();
// The real monotonic clock in seconds, whatever is set.
double realSeconds();
// True when libraries loaded into the process bind their steady clock to this one (the symbol is exported).
bool steersLoadedLibraries();

// Sets a time for the lifetime of a scope.
class Scope {
public:
    explicit Scope(double seconds) { set(seconds); }
    ~Scope() { release(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace render_tool::virtual_clock
