// The one object of a kind that the library keeps for the whole process, and its end with the library.
#pragma once

#include <atomic>

namespace platform {

// Holds the library's one T, made on first use; declared at namespace scope, it is ready before any static
// initialiser runs. When the library is unloaded or the process exits, no thread of the object may outlive
// the code it runs: T::shutdownWithinBound() stops its threads within its bound, and the object goes only
// when all of them ended and were joined; otherwise it stays for the thread it let go. On Windows static
// destructors run under the loader lock, where joining a thread deadlocks: there the library's teardown hook
// alone stops the threads and the object stays; a running thread holds a reference to the DLL instead
// (runLibraryThread), so the DLL is unmapped only after its thread has ended.
template <class T> class LibraryInstance {
public:
    constexpr LibraryInstance() = default;
    ~LibraryInstance() {
#ifndef _WIN32
        T* object = object_.load(std::memory_order_acquire);
        if (object && object->shutdownWithinBound()) {
            object_.store(nullptr, std::memory_order_release);
            delete object;
        }
#endif
    }

    // Any thread: the object; make() gives a new one when this is the first use.
    template <class Make> T& get(Make make) {
        T* object = object_.load(std::memory_order_acquire);
        if (object)
            return *object;
        install(make);
        return *object_.load(std::memory_order_acquire);
    }

    // Any thread: the object from make(), unless there is one already; true when this call put it there.
    // Making one must start nothing, so that a thread that loses the race just drops its own.
    template <class Make> bool install(Make make) {
        T* none = nullptr;
        T* created = make();
        if (object_.compare_exchange_strong(none, created, std::memory_order_acq_rel))
            return true;
        delete created;
        return false;
    }

    LibraryInstance(const LibraryInstance&) = delete;
    LibraryInstance& operator=(const LibraryInstance&) = delete;

private:
    std::atomic<T*> object_{nullptr};
};

} // namespace platform
