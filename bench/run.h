// One run of the benchmark: every file with every codec, then the totals.
#pragma once

#include <string>
#include <vector>

#include "bench/codec.h"
#include "bench/report.h"
#include "bench/timer.h"

namespace bench {

// Measures each file with each codec and reports the rows per file as they
// are done, then the totals. Skips empty files with a note on stderr. Throws
// when a file cannot be read, a codec fails or a decoder's output differs.
void run_benchmark(const std::vector<std::string>& files, Codecs& codecs, const TimerSettings& timer,
                   Report& report);

}  // namespace bench
