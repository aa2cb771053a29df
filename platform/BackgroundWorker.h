// One background thread of the library's own: start, wake, a stop that the host never waits on for long, and
// the lock that the thread shares with its owner's state.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// Runs its owner's work on a thread whenever the work is due, until a stop.
//
// Locking: one lock, mutex(), guards the worker's own state and whatever its owner keeps for the work; the
// owner names which of its fields it guards. A function that needs the lock held ends in `Unlocked`.
// The thread waits on a predicate that includes the stop flag and the owner's dueUnlocked, so a change made
// under the lock and followed by wake() is never missed, and wakes while the work runs add up to one more run
// when what they changed says so. Anyone else waits on changed(), which the worker notifies when it begins to
// wait and when a thread leaves, and which the owner notifies after its own changes.
//
// Stopping: a stop waits at most stopTimeout for the threads to leave (stopAndJoin has no bound). A thread
// still inside its run then (a read that never returns) is let go: it leaves after that run, the library's
// code is kept mapped for it (keepCodeMapped, once), and a stop does not wait for that same run again. Its
// handle stays here: a later thread, the next stop or the destructor joins it once it has left. A start after
// such a stop makes a new thread that waits until the old one has left, so runs never overlap.
class BackgroundWorker {
public:
    using Clock = std::chrono::steady_clock;
    using Lock = std::unique_lock<std::mutex>;

    // What the thread does. Each runs on the worker thread with the lock held, unless it says otherwise, and
    // none may throw.
    struct Work {
        // Whether work waits to be done: after a run the thread goes on at once when it is, and otherwise
        // sleeps until a wake makes it so or the time that run gave comes.
        std::function<bool()> dueUnlocked;
        // Does the work: once as a thread starts, then whenever it is due or the time the last run gave has
        // come. Entered and left with the lock held, which it releases while it works. Gives when to run
        // again unwoken: Clock::time_point::max() for never, a time not after now for at once.
        std::function<Clock::time_point(Lock& guard)> runUnlocked;
        // Any thread that asks for a stop, the lock held: lets the run in flight end early. May be empty.
        std::function<void()> stoppingUnlocked;
    };

    struct Options {
        const char* threadName = "glowbound"; // cut to 15 bytes where the system names threads
        bool belowHost = false;               // the thread runs below the host's threads (lowered priority)
        std::chrono::milliseconds stopTimeout{2000};
        // Keeps the library's code mapped for a thread that outlives the host's hold on it; run at most once,
        // without the lock. Empty: the platform's own (keepLibraryMappedForThreads).
        std::function<void()> keepCodeMapped;
        // Runs first on every new thread, without the lock (tests: holding a thread before it does anything).
        std::function<void()> threadStarting;
    };

    BackgroundWorker(Options options, Work work);
    // Stops every thread and waits for them, however long their runs take.
    ~BackgroundWorker();

    // The lock every `Unlocked` function needs held.
    std::mutex& mutex() { return mutex_; }
    // Notified when the worker begins to wait and when a thread leaves; the owner notifies it after its own
    // changes. Wait on it with the lock held.
    std::condition_variable& changed() { return changed_; }

    // Any thread: makes sure a thread runs, unless one was started since the last stop. True when the current
    // thread runs; false when it could not be made, and then no start tries again before the next stop.
    bool start();
    bool startUnlocked();
    // Any thread, after changing under the lock what dueUnlocked reads: the thread looks again.
    void wake();
    // Any thread: once the run in flight has gone past stopTimeout, keeps the library's code mapped (once),
    // while the host still holds the library, and lets that run go: no stop waits for it any more. For work
    // that may never return, checked on every frame.
    void keepCodeIfStuck();

    // Any thread (the library's teardown, unload and exit): stops, and waits at most stopTimeout for every
    // thread to leave. True when they all left and were joined. False when one is still inside its run: it
    // is let go, with the code kept mapped, and this worker must stay alive for it.
    bool stopWithinBound();
    // Any thread: stops, and waits without a bound until every thread has left, then joins them.
    void stopAndJoin();

    bool startedUnlocked() const { return started_; } // a start since the last stop
    bool runningUnlocked() const { return running_; } // the current thread is in its loop
    bool waitingUnlocked() const { return waiting_; } // the current thread waits for work

    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

private:
    void threadMain(uint64_t serial);
    void requestStopUnlocked();
    bool shouldStopUnlocked(uint64_t serial) const { return stopRequested_ || serial != serial_; }
    std::vector<std::thread> takeThreadsUnlocked();

    Options options_;
    const Work work_;

    std::mutex mutex_;                // guards every field below
    std::condition_variable wake_;    // the threads: work due, a stop, or an older thread gone
    std::condition_variable changed_; // everyone else
    std::thread thread_;              // the current thread
    // Threads that a stop let go; they leave by themselves, and whoever comes next joins them.
    std::vector<std::thread> retired_;
    uint64_t serial_ = 0;  // the current thread's; an older thread leaves at its next look
    int live_ = 0;         // threads started and not yet at their last act
    bool started_ = false; // start() since the last stop
    bool running_ = false; // the current thread is in its loop
    bool stopRequested_ = false;
    bool waiting_ = false;   // the current thread waits for work
    bool busy_ = false;      // some thread is inside a run (never more than one)
    bool busyLetGo_ = false; // a stop let that run go: no stop waits for it again
    bool codeKept_ = false;  // keepCodeMapped has run
    Clock::time_point busySince_;
};

} // namespace platform
