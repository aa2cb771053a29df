// The background worker's thread lifecycle: start, the loop around its owner's runs, and the stops.
//
// Pattern: wait with a predicate that includes the stop flag, run the owner's work (which copies its request
// out under the lock, works unlocked and publishes under the lock), notify after every state change.
#include "platform/BackgroundWorker.h"

#include "platform/LibraryThread.h"
#include "platform/Thread.h"

#include <cassert>
#include <system_error>
#include <utility>

namespace platform {

BackgroundWorker::BackgroundWorker(Options options, Work work)
    : options_(std::move(options)), work_(std::move(work)) {
    assert(work_.dueUnlocked && work_.runUnlocked && "a worker needs its due test and its run");
    if (!options_.keepCodeMapped)
        options_.keepCodeMapped = [] { keepLibraryMappedForThreads(); };
}

BackgroundWorker::~BackgroundWorker() {
    stopAndJoin();
}

bool BackgroundWorker::start() {
    std::lock_guard<std::mutex> guard(mutex_);
    return startUnlocked();
}

bool BackgroundWorker::startUnlocked() {
    if (started_)
        return running_;
    started_ = true;
    stopRequested_ = false;
    if (thread_.joinable())
        retired_.push_back(std::move(thread_));
    const uint64_t serial = ++serial_;
    try {
        thread_ = std::thread([this, serial] {
            // The library's code stays mapped while its thread runs, even if a host frees it without the
            // teardown call or while a stop that let the thread go waits for the run in flight.
            struct Start {
                BackgroundWorker* worker;
                uint64_t serial;
            } start{this, serial};
            runLibraryThread(
                [](void* context) {
                    auto* s = static_cast<Start*>(context);
                    s->worker->threadMain(s->serial);
                },
                &start);
        });
        running_ = true;
        ++live_;
    } catch (const std::system_error&) {
        running_ = false; // started_ stays set, so no later start tries again before a stop
    }
    return running_;
}

void BackgroundWorker::wake() {
    wake_.notify_all();
}

void BackgroundWorker::keepCodeIfStuck() {
    Lock guard(mutex_);
    // A run past the stop's bound may be a read that never returns. Keeping the code mapped now, while the
    // host still holds the library, means no unload can pull it from under that thread, with or without the
    // teardown call.
    if (!busy_ || busyLetGo_ || Clock::now() - busySince_ < options_.stopTimeout)
        return;
    busyLetGo_ = true; // and no stop waits for it any more
    if (codeKept_)
        return;
    codeKept_ = true;
    guard.unlock();
    options_.keepCodeMapped();
}

void BackgroundWorker::threadMain(uint64_t serial) {
    nameCurrentThread(options_.threadName);
    if (options_.belowHost)
        lowerCurrentThreadPriority();
    if (options_.threadStarting)
        options_.threadStarting();

    Lock guard(mutex_);
    // An older thread that a stop let go may still be inside its run: it finishes first, since runs never
    // overlap. Waiting on the condition rather than in a join lets a stop end this thread at once even while
    // the older one hangs in a read.
    wake_.wait(guard, [&] { return shouldStopUnlocked(serial) || live_ == 1; });
    if (!shouldStopUnlocked(serial)) {
        // Every older thread has left its loop (a stop that let this one go would have stopped it above).
        std::vector<std::thread> ended;
        ended.swap(retired_);
        guard.unlock();
        for (std::thread& t : ended)
            t.join();
        guard.lock();
    }

    for (;;) {
        if (shouldStopUnlocked(serial))
            break;
        busy_ = true;
        busySince_ = Clock::now();
        const Clock::time_point next = work_.runUnlocked(guard);
        assert(guard.owns_lock() && "a run gives the lock back");
        busy_ = false;
        busyLetGo_ = false;
        if (shouldStopUnlocked(serial))
            break;
        if (next <= Clock::now())
            continue;
        // Idle until the time the run gave, work due or a stop; stopping wins when both are asked.
        waiting_ = true;
        changed_.notify_all();
        const auto ready = [&] { return shouldStopUnlocked(serial) || work_.dueUnlocked(); };
        if (next == Clock::time_point::max())
            wake_.wait(guard, ready);
        else
            wake_.wait_until(guard, next, ready);
        waiting_ = false;
    }
    --live_;
    if (serial == serial_)
        running_ = false;
    wake_.notify_all(); // a newer thread may wait for this one to leave
    changed_.notify_all();
}

void BackgroundWorker::requestStopUnlocked() {
    stopRequested_ = true;
    if (work_.stoppingUnlocked)
        work_.stoppingUnlocked();
    wake_.notify_all();
}

std::vector<std::thread> BackgroundWorker::takeThreadsUnlocked() {
    std::vector<std::thread> threads;
    threads.swap(retired_);
    if (thread_.joinable())
        threads.push_back(std::move(thread_));
    return threads;
}

bool BackgroundWorker::stopWithinBound() {
    Lock guard(mutex_);
    requestStopUnlocked();
    // A run that a stop let go already had its bound: it is not waited for a second time.
    changed_.wait_for(guard, options_.stopTimeout,
                      [&] { return live_ == 0 || (live_ == 1 && busy_ && busyLetGo_); });
    const bool ended = live_ == 0;
    std::vector<std::thread> joined;
    bool keepCode = false;
    if (ended) {
        joined = takeThreadsUnlocked(); // every thread has left its loop: quick to join
    } else {
        // Still inside a run, maybe a read that never returns: it leaves after that run. Kept rather than
        // detached, so that the next thread and the destructor can wait for it; and the host may be about to
        // unload the library, so its code stays mapped for this thread from now on.
        if (thread_.joinable())
            retired_.push_back(std::move(thread_));
        busyLetGo_ = busy_;
        keepCode = !codeKept_;
        codeKept_ = true;
    }
    started_ = false; // only now: a start while the stop waits finds the worker started, and does nothing
    guard.unlock();
    if (keepCode)
        options_.keepCodeMapped();
    for (std::thread& t : joined)
        t.join();
    return ended;
}

void BackgroundWorker::stopAndJoin() {
    Lock guard(mutex_);
    requestStopUnlocked();
    changed_.wait(guard, [&] { return live_ == 0; });
    std::vector<std::thread> joined = takeThreadsUnlocked();
    started_ = false;
    guard.unlock();
    for (std::thread& t : joined)
        t.join();
}

} // namespace platform
