#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// Work shared out between a few threads of the process, for the passes over a whole table.
namespace norvix::store::parallel {

// The cores this process may run on: fewer than the machine's when it is pinned to some.
size_t usableCores();

// Runs `work(begin, end)` over [0, n) on up to 8 threads, each taking at least `grain` items;
// on the calling thread alone when n is too small to gain by more.
template <typename Work> void inParallel(size_t n, size_t grain, const Work& work) {
    const size_t parts = std::min<size_t>({usableCores(), 8, std::max<size_t>(1, n / grain)});
    if (parts <= 1) {
        work(size_t(0), n);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    const size_t step = (n + parts - 1) / parts;
    for (size_t p = 1; p < parts; ++p) {
        const size_t begin = std::min(n, p * step);
        const size_t end = std::min(n, begin + step);
        threads.emplace_back([&work, begin, end] { work(begin, end); });
    }
    work(0, std::min(n, step));
    for (std::thread& t : threads)
        t.join();
}

} // namespace norvix::store::parallel
