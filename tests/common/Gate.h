// A door that the threads under test wait at until the test opens it, for tests of the background workers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace fxtest {

// Counts who arrived, so the test knows that a thread is held there. A stop can send away those that asked
// to leave on one (a run that watches its stop flag).
class Gate {
public:
    enum class Start { Closed, Open };

    explicit Gate(Start start = Start::Closed) : open_(start == Start::Open) {}

    // Arrives, then waits until the gate is open (or, with leaveOnStop, stop() was called).
    void pass(bool leaveOnStop = false) {
        std::unique_lock<std::mutex> guard(lock_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait(guard, [&] { return open_ || (leaveOnStop && stopped_); });
    }

    // Until `count` have arrived in all, at most limit.
    bool waitForArrivals(int count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, limit, [&] { return arrived_ >= count; });
    }

    void open() { set(open_, true); }
    void close() { set(open_, false); }
    void stop() { set(stopped_, true); }

private:
    void set(bool& flag, bool value) {
        std::lock_guard<std::mutex> guard(lock_);
        flag = value;
        changed_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool open_;
    bool stopped_ = false;
};

} // namespace fxtest
