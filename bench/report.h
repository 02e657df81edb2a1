// Writes the measurements of a run as it goes: markdown tables for reading,
// or CSV for plotting and comparing runs.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "bench/measurement.h"
#include "bench/timer.h"

namespace bench {

class Report {
public:
    virtual ~Report() = default;
    virtual void begin(const std::string& machine, const TimerSettings& timer) = 0;
    virtual void file(const std::string& path, const std::vector<Measurement>& rows) = 0;
    virtual void total(std::size_t files, const std::vector<Measurement>& rows) = 0;
    // Ends the report, naming the peers the program was built without.
    virtual void end(const std::vector<std::string>& missing_peers) = 0;
};

std::unique_ptr<Report> make_markdown_report(std::ostream& out);

// Rows go to out; what is not a row (the machine, notes) goes to notes.
std::unique_ptr<Report> make_csv_report(std::ostream& out, std::ostream& notes);

// "zlib, zstd: not found when this program was built"
std::string missing_peers_note(const std::vector<std::string>& missing_peers);

// value with that many digits after the point.
std::string format_fixed(double value, int decimals);

}  // namespace bench
