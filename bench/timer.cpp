#include "bench/timer.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace bench {

double fastest_seconds_per_call(const std::function<void()>& run, const TimerSettings& settings) {
    using Clock = std::chrono::steady_clock;
    const double budget = settings.repetitions * settings.min_seconds;
    double fastest = std::numeric_limits<double>::infinity();
    double spent = 0;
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
        spent += elapsed;
        if (spent >= budget) break;
    }
    return fastest;
}

}  // namespace bench
