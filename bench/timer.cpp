#include "bench/timer.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace bench {

double fastest_seconds_per_call(const std::function<void()>& run, const TimerSettings& settings) {
    using Clock = std::chrono::steady_clock;
    double fastest = std::numeric_limits<double>::infinity();
    for (int repetition = 0; repetition < settings.repetitions; ++repetition) {
        const Clock::time_point start = Clock::now();
        long calls = 0;
        double elapsed = 0;
        do {
            run();
            ++calls;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < settings.min_seconds);
        fastest = std::min(fastest, elapsed / static_cast<double>(calls));
        // A call that alone lasts min_seconds is measured well enough; more
        // repetitions would only multiply a long wait.
        if (calls == 1) break;
    }
    return fastest;
}

}  // namespace bench
