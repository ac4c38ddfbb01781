/*
 * Spreads work over threads and brings exceptions back to the caller. forEachPart() runs part 0 on
 * the calling thread and the rest on Workers, whose join() waits for every thread before it
 * rethrows. The destructor only waits, so failures not collected by join() are dropped.
 */
#include "Parallel.h"

#include <bit>
#include <cstdint>
#include <utility>

#ifdef __linux__
#include <sched.h>
#elif defined(_WIN32)
#define NOMINMAX
#include <windows.h>
#endif

namespace norvix::parallel {

size_t usableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        if (const int count = CPU_COUNT(&set); count > 0)
            return size_t(count);
#elif defined(_WIN32)
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return size_t(std::popcount(std::uint64_t(process)));
#endif
    // hardware_concurrency() may return 0 when the count is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

size_t partsFor(size_t n, size_t grain, size_t most) {
    // With n 1000 and grain 300 this gives 3, if the cores and `most` allow it. `most` must be at
    // least 1, or the bounds of clamp() would cross.
    return std::clamp<size_t>(n / std::max<size_t>(1, grain), 1, std::min(usableCores(), most));
}

Workers::Workers(std::function<void(size_t index)> work)
    : work_(std::move(work)) {}

// Delegating completes the object before the loop, so its destructor runs if add() throws.
Workers::Workers(size_t count, std::function<void(size_t index)> work)
    : Workers(std::move(work)) {
    threads_.reserve(count);
    // Should the system refuse a thread, those started end first, in the destructor.
    for (size_t index = 0; index < count; ++index)
        add();
}

Workers::~Workers() {
    wait();
}

void Workers::add() {
    const size_t index = threads_.size();
    // The thread writes through this reference, so growing failures_ must not move its elements.
    std::exception_ptr& failure = failures_.emplace_back();
    threads_.emplace_back([this, index, &failure] {
        try {
            work_(index);
        } catch (...) {
            failure = std::current_exception();
        }
    });
}

void Workers::wait() {
    for (std::thread& thread : threads_)
        if (thread.joinable())
            thread.join();
}

void Workers::join() {
    wait();
    // The lowest index that failed is rethrown, and its slot cleared so that another join() does
    // not repeat it.
    for (std::exception_ptr& failure : failures_)
        if (failure)
            std::rethrow_exception(std::exchange(failure, nullptr));
}

void forEachPart(size_t parts, const std::function<void(size_t part)>& work) {
    if (parts == 0)
        return;
    // With 4 parts, three threads take indexes 0 to 2 as parts 1 to 3.
    Workers others(parts - 1, [&work](size_t index) { work(index + 1); });
    // Should part 0 throw, the others end first, in the destructor.
    work(0);
    others.join();
}

} // namespace norvix::parallel
