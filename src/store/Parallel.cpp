/*
 * Counts usable cores: on Linux from the process's affinity mask, otherwise, or when that fails,
 * from the hardware count, which may be 0, hence the floor of one.
 */
#include "Parallel.h"

#ifdef __linux__
#include <sched.h>
#endif

namespace norvix::store::parallel {

size_t usableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        if (const int count = CPU_COUNT(&set); count > 0)
            return size_t(count);
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace norvix::store::parallel
