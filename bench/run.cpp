/*
 * Measures file by file and hands each one's rows to the report before the next file is read, so
 * one file's data is held at a time. The totals are summed from the same rows and reported last.
 */
#include "bench/run.h"

#include <iostream>

#include "bench/input_files.h"
#include "bench/measurement.h"

namespace bench {

void run_benchmark(const std::vector<std::string>& files, Codecs& codecs, const TimerSettings& timer,
                   Report& report) {
    std::vector<Measurement> totals;
    std::size_t measured_files = 0;
    for (const std::string& path : files) {
        const std::vector<std::uint8_t> input = read_file(path);
        // An empty file would make ratio divide 0 by 0.
        if (input.empty()) {
            std::cerr << "zeltra_bench: " << path << ": empty, skipped\n";
            continue;
        }
        std::vector<Measurement> rows;
        for (CodecPointer& codec : codecs) {
            const std::vector<Measurement> measured = measure(*codec, input, path, timer);
            rows.insert(rows.end(), measured.begin(), measured.end());
        }
        report.file(path, rows);
        // Every file gives the same rows in the same order.
        if (totals.empty()) {
            // The first file's rows bring the codec, level and decoder names along, which add
            // leaves alone.
            totals = rows;
        } else {
            for (std::size_t row = 0; row < rows.size(); ++row) totals[row].add(rows[row]);
        }
        ++measured_files;
    }
    if (measured_files == 0) throw InputError("no file with data to measure");
    report.total(measured_files, totals);
}

}  // namespace bench
