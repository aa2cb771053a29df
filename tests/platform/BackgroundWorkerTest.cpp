// The background worker's lifecycle: stops that hold the host at most their bound, wakes that are neither
// lost nor multiplied, runs that never overlap across a restart.
//
// Waits are on the worker's own condition with a generous bound that a passing run never reaches.
#include "platform/BackgroundWorker.h"
#include "tests/common/Gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::BackgroundWorker;

constexpr std::chrono::milliseconds kBound = 5s;    // never reached when things work
constexpr std::chrono::milliseconds kLetGo = 20ms;  // the stop's bound where a stop must give up
constexpr std::chrono::milliseconds kAWhile = 50ms; // how long something that must not happen is given

using fxtest::Gate;

// An owner of a worker: requests are counted in, each run takes all of them, and runs may be held at a gate.
// A thread runs once as it starts, and then only when woken (a run asks for no later one).
class Owner {
public:
    struct Setup {
        std::chrono::milliseconds stopTimeout = kBound;
        bool holdRuns = false;   // runs wait at the gate until the test opens it
        bool leaveOnStop = true; // a held run leaves the gate when a stop is asked (a stoppable build)
        // Runs hand over one more request while they work, as a render thread would meanwhile, until there
        // have been this many runs; the wake comes under the lock or after it.
        int chain = 0;
        bool chainWakesUnderTheLock = true;
    };

    explicit Owner(Setup setup)
        : setup_(setup),
          worker(options(setup, kept, threads),
                 BackgroundWorker::Work{[this] { return requests > 0; },
                                        [this](BackgroundWorker::Lock& guard) { return runUnlocked(guard); },
                                        [this] { gate.stop(); }}) {}

    // Any thread: one more request, the worker woken with the lock held or after it.
    void request(bool wakeUnderTheLock = true) {
        std::unique_lock<std::mutex> guard(worker.mutex());
        ++requests;
        if (wakeUnderTheLock)
            worker.wake();
        guard.unlock();
        if (!wakeUnderTheLock)
            worker.wake();
    }

    template <class Predicate> bool waitFor(Predicate predicate, std::chrono::milliseconds limit = kBound) {
        std::unique_lock<std::mutex> guard(worker.mutex());
        return worker.changed().wait_for(guard, limit, predicate);
    }

    // What f reads, under the worker's lock.
    template <class F> auto locked(F f) {
        std::lock_guard<std::mutex> guard(worker.mutex());
        return f();
    }

    Gate gate;
    std::atomic<int> kept{0};    // calls of keepCodeMapped
    std::atomic<int> threads{0}; // threads started
    // The worker's lock guards these.
    int requests = 0; // handed over and not yet taken by a run
    int served = 0;   // taken by runs
    int runs = 0;
    int inRun = 0;
    int mostInRun = 0;

private:
    static BackgroundWorker::Options options(const Setup& setup, std::atomic<int>& kept,
                                             std::atomic<int>& threads) {
        BackgroundWorker::Options o;
        o.threadName = "glowbound-test";
        o.stopTimeout = setup.stopTimeout;
        o.keepCodeMapped = [&kept] { ++kept; };
        o.threadStarting = [&threads] { ++threads; };
        return o;
    }

    BackgroundWorker::Clock::time_point runUnlocked(BackgroundWorker::Lock& guard) {
        served += requests;
        requests = 0;
        const int run = ++runs;
        mostInRun = std::max(mostInRun, ++inRun);
        guard.unlock();
        if (setup_.holdRuns)
            gate.pass(setup_.leaveOnStop);
        if (run < setup_.chain)
            request(setup_.chainWakesUnderTheLock);
        guard.lock();
        --inRun;
        worker.changed().notify_all();
        return BackgroundWorker::Clock::time_point::max();
    }

    const Setup setup_;

public:
    BackgroundWorker worker; // last: its threads are joined before the fields they use go
};

// Calls f on a thread of its own and waits at most the generous bound for it; the gate is opened when it
// took longer, so that a failing test still ends.
template <class F> bool returnsWhileHeld(Owner& owner, F f) {
    std::future<void> done = std::async(std::launch::async, f);
    if (done.wait_for(kBound) == std::future_status::ready)
        return true;
    owner.gate.open();
    done.wait();
    return false;
}

struct StopCase {
    const char* name;
    bool start;       // the worker was started
    bool runHeld;     // a run is held at the gate when the stop comes
    bool leaveOnStop; // that run leaves the gate when the stop is asked
    int stops;        // stops in a row
    bool ended;       // what the last stop answers
    int kept;         // keepCodeMapped calls in all
};

const StopCase kStopCases[] = {
    {"BeforeStart", false, false, false, 1, true, 0},
    {"IdleThread", true, false, false, 1, true, 0},
    {"Twice", true, false, false, 2, true, 0},
    // The stop hook lets a stoppable run end early, so the stop joins it.
    {"RunThatEndsWhenAsked", true, true, true, 1, true, 0},
    // A read that never returns: the stop gives up after its bound and keeps the code mapped for it.
    {"StuckRun", true, true, false, 1, false, 1},
    {"StuckRunStoppedTwice", true, true, false, 2, false, 1},
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class StopTest : public testing::TestWithParam<StopCase> {};

TEST_P(StopTest, HoldsTheCallerAtMostItsBound) {
    const StopCase& c = GetParam();
    Owner::Setup setup;
    setup.holdRuns = c.runHeld;
    setup.leaveOnStop = c.leaveOnStop;
    setup.stopTimeout = c.ended ? kBound : kLetGo;
    Owner owner(setup);
    if (c.start) {
        ASSERT_TRUE(owner.worker.start());
        owner.request();
        if (c.runHeld)
            ASSERT_TRUE(owner.gate.waitForArrivals(1, kBound));
        else
            ASSERT_TRUE(owner.waitFor([&] { return owner.served == 1 && owner.worker.waitingUnlocked(); }));
    }

    bool ended = !c.ended;
    for (int i = 0; i < c.stops; ++i)
        ASSERT_TRUE(returnsWhileHeld(owner, [&] { ended = owner.worker.stopWithinBound(); }))
            << "stop " << i + 1 << " waited on the held run";
    EXPECT_EQ(ended, c.ended);
    EXPECT_EQ(owner.kept.load(), c.kept);
    EXPECT_FALSE(owner.locked([&] { return owner.worker.startedUnlocked(); }));
    EXPECT_EQ(owner.locked([&] { return owner.worker.runningUnlocked(); }), !c.ended)
        << "a let-go thread is still in its loop";

    // A let-go thread leaves after its run, and nothing else of it runs.
    owner.gate.open();
    ASSERT_TRUE(owner.waitFor([&] { return !owner.worker.runningUnlocked(); }));
    const int runs = owner.locked([&] { return owner.runs; });
    owner.request();
    EXPECT_FALSE(owner.waitFor([&] { return owner.runs > runs; }, kAWhile));
    owner.worker.stopAndJoin();
    EXPECT_EQ(owner.kept.load(), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Stops, StopTest, testing::ValuesIn(kStopCases),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.name);
                         });

// Wakes that come while a run is in flight add up to one more run, not one each and not none.
TEST(BackgroundWorker, WakesDuringARunComeToOneMoreRun) {
    Owner::Setup setup;
    setup.holdRuns = true;
    Owner owner(setup);
    owner.worker.start();
    owner.request();
    ASSERT_TRUE(owner.gate.waitForArrivals(1, kBound));
    for (int i = 0; i < 10; ++i)
        owner.request(i % 2 == 0);
    owner.gate.open();
    ASSERT_TRUE(owner.waitFor([&] { return owner.runs == 2 && owner.worker.waitingUnlocked(); }));
    EXPECT_FALSE(owner.waitFor([&] { return owner.runs > 2; }, kAWhile));
    EXPECT_EQ(owner.locked([&] { return owner.served; }), 11);
}

// A request handed over while a run is in flight is served by a run after it, every time, with the wake given
// under the lock or after it; and requests from two threads at once are all served.
TEST(BackgroundWorker, NoWakeIsLost) {
    constexpr int kRuns = 1000;
    for (const bool underTheLock : {true, false}) {
        SCOPED_TRACE(underTheLock ? "wake under the lock" : "wake after the lock");
        Owner::Setup setup;
        setup.chain = kRuns;
        setup.chainWakesUnderTheLock = underTheLock;
        Owner chained(setup);
        chained.worker.start();
        chained.request();
        EXPECT_TRUE(chained.waitFor([&] {
            return chained.runs >= kRuns && chained.worker.waitingUnlocked();
        })) << "the chain broke after run "
            << chained.locked([&] { return chained.runs; });

        Owner burst(Owner::Setup{});
        burst.worker.start();
        std::thread other([&] {
            for (int i = 0; i < kRuns; ++i)
                burst.request(!underTheLock);
        });
        for (int i = 0; i < kRuns; ++i)
            burst.request(underTheLock);
        other.join();
        EXPECT_TRUE(burst.waitFor([&] { return burst.served == 2 * kRuns; }))
            << burst.locked([&] { return burst.served; }) << " of " << 2 * kRuns << " served";
    }
}

// A worker whose first run hangs (a read that never returns) until the test opens the gate, which it does at
// the end; stops give up on such a run after kLetGo.
class StuckRunTest : public testing::Test {
protected:
    static Owner::Setup stuck() {
        Owner::Setup setup;
        setup.holdRuns = true;
        setup.leaveOnStop = false;
        setup.stopTimeout = kLetGo;
        return setup;
    }

    void startStuck() {
        ASSERT_TRUE(owner.worker.start());
        owner.request();
        ASSERT_TRUE(owner.gate.waitForArrivals(1, kBound));
    }

    // What a teardown's stop answers; a failure when it waited on the held run.
    bool stop() {
        bool ended = true;
        EXPECT_TRUE(returnsWhileHeld(owner, [&] { ended = owner.worker.stopWithinBound(); }))
            << "the stop waited on the held run";
        return ended;
    }

    void TearDown() override { owner.gate.open(); }

    Owner owner{stuck()};
};

// A start after a stop that let a stuck run go makes a new thread, which runs only once the old one left:
// runs never overlap, and only the new thread goes on.
TEST_F(StuckRunTest, RestartAfterALetGoStopNeverOverlapsRuns) {
    ASSERT_NO_FATAL_FAILURE(startStuck());
    ASSERT_FALSE(stop());

    ASSERT_TRUE(owner.worker.start());
    owner.request();
    EXPECT_FALSE(owner.waitFor([&] { return owner.runs == 2; }, kAWhile)) << "ran beside the stuck run";
    EXPECT_TRUE(owner.locked([&] { return owner.worker.runningUnlocked(); }));

    owner.gate.open();
    ASSERT_TRUE(owner.waitFor([&] { return owner.runs == 2 && owner.worker.waitingUnlocked(); }));
    EXPECT_EQ(owner.locked([&] { return owner.mostInRun; }), 1);
    owner.request();
    ASSERT_TRUE(owner.waitFor([&] { return owner.runs == 3 && owner.worker.waitingUnlocked(); }))
        << "the new thread goes on";
}

// A thread that waits for a let-go one to leave is itself stopped at once, while the old one still hangs.
TEST_F(StuckRunTest, StopEndsAThreadWaitingForALetGoOne) {
    ASSERT_NO_FATAL_FAILURE(startStuck());
    ASSERT_FALSE(stop());

    owner.worker.start();
    // The new thread has had time to reach its wait for the old one.
    for (int waited = 0; owner.threads < 2 && waited < 5000; ++waited)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(kAWhile);
    EXPECT_FALSE(stop()) << "the old thread still hangs";
    EXPECT_TRUE(owner.waitFor([&] { return !owner.worker.runningUnlocked(); }))
        << "the waiting thread left without waiting for the old one";
    EXPECT_EQ(owner.kept.load(), 1);
}

// A frame that finds a run past the stop's bound keeps the code mapped at once, while the host still holds
// the library, and only once; a run within its bound keeps nothing.
TEST_F(StuckRunTest, RunPastTheBoundKeepsTheCodeOnce) {
    owner.worker.keepCodeIfStuck();
    ASSERT_NO_FATAL_FAILURE(startStuck());
    std::this_thread::sleep_for(2 * kLetGo);
    owner.worker.keepCodeIfStuck();
    owner.worker.keepCodeIfStuck();
    EXPECT_EQ(owner.kept.load(), 1);
    EXPECT_FALSE(stop());
    EXPECT_EQ(owner.kept.load(), 1) << "kept once";
}

TEST(BackgroundWorker, RunWithinTheBoundKeepsNothing) {
    Owner::Setup setup;
    setup.holdRuns = true;
    Owner owner(setup); // a bound that a passing run never reaches
    owner.worker.start();
    owner.request();
    ASSERT_TRUE(owner.gate.waitForArrivals(1, kBound));
    owner.worker.keepCodeIfStuck();
    EXPECT_EQ(owner.kept.load(), 0);
    owner.gate.open();
}

} // namespace
