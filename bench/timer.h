// Timing that holds on a shared, noisy machine: the fastest of several
// repetitions, each of which calls the code until a minimum time has passed.
#pragma once

#include <functional>

namespace bench {

struct TimerSettings {
    double min_seconds = 0.1;  // a repetition calls the code until this much time has passed
    int repetitions = 3;
};

// Seconds one call of run takes in the fastest repetition. A call that
// alone lasts min_seconds or longer is made once, and its time counts.
double fastest_seconds_per_call(const std::function<void()>& run, const TimerSettings& settings);

}  // namespace bench
