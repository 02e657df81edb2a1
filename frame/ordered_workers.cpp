/*
 * Works out how many threads and slots a ring of jobs may use within a memory budget, and starts
 * threads with their signals blocked.
 */
#include "frame/ordered_workers.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "frame/usable_cpus.h"

namespace zeltra::frame {

std::thread start_quiet_thread(std::function<void()> body) {
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    // A new thread inherits its creator's mask, so the blocking comes before the construction; the
    // caller's own mask is put back afterwards.
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    std::thread thread(std::move(body));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
}

std::uint64_t quarter_of_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return std::uint64_t{1} << 30;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) / 4;
}

// With 8 threads, 3 blocks and a budget for 4 slots, threads drop to 3, the ring is min(6, 4) = 4
// and the plan is {3, 4}. A budget for 1 slot gives {0, 1}.
WorkerPlan plan_workers(unsigned threads, std::uint64_t bytes_per_slot, std::optional<std::uint64_t> blocks,
                        std::uint64_t budget) {
    if (threads == 0) threads = usable_cpus();
    if (blocks) threads = static_cast<unsigned>(std::clamp<std::uint64_t>(*blocks, 1, threads));
    const std::uint64_t affordable = std::max<std::uint64_t>(1, budget / std::max<std::uint64_t>(1, bytes_per_slot));
    const std::size_t ring = static_cast<std::size_t>(std::min<std::uint64_t>(2ull * threads, affordable));
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, ring));
    if (threads == 1) return {0, 1};
    return {threads, ring};
}

}  // namespace zeltra::frame
