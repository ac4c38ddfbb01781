#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

// Work shared out between a few threads of the process. Every fan-out of the program goes
// through here, so that each uses the cores the process may run on, and a worker's exception
// reaches the caller instead of ending the program.
namespace norvix::parallel {

// The cores this process may run on: fewer than the machine's when it is pinned to some.
size_t usableCores();

// How many parts to cut `n` items into: one per `grain` items, no more than `most` and the
// usable cores, at least one.
size_t partsFor(size_t n, size_t grain, size_t most = 8);

// Threads of the process, each running work(index) with its own index, 0 for the first started.
// join() waits for them all and rethrows the exception of the first that failed (in index
// order); the destructor waits for them too, without throwing.
class Workers {
public:
    explicit Workers(std::function<void(size_t index)> work);
    // Starts `count` of them at once.
    Workers(size_t count, std::function<void(size_t index)> work);
    ~Workers();

    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Starts one more.
    void add();
    size_t size() const { return threads_.size(); }

    // Waits for every one started; their failures are kept for join().
    void wait();
    void join();

private:
    std::function<void(size_t)> work_;
    std::deque<std::exception_ptr> failures_; // a started thread's stays where it is
    std::vector<std::thread> threads_;
};

// Runs work(part) for every part of [0, parts): part 0 on the calling thread, each other on a
// thread of its own. Returns once every part has ended; the exception of the first part that
// failed is then rethrown.
void forEachPart(size_t parts, const std::function<void(size_t part)>& work);

// Runs `work(begin, end)` over [0, n) in up to 8 parts of at least `grain` items each; on the
// calling thread alone when n is too small to gain by more.
template <typename Work> void inParallel(size_t n, size_t grain, const Work& work) {
    const size_t parts = partsFor(n, grain);
    if (parts <= 1) {
        work(size_t(0), n);
        return;
    }
    const size_t step = (n + parts - 1) / parts;
    forEachPart(parts, [&](size_t part) {
        const size_t begin = std::min(n, part * step);
        work(begin, std::min(n, begin + step));
    });
}

} // namespace norvix::parallel
