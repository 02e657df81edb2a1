// CSV: one header line, then a line per file, codec, level and decoder, and
// the TOTAL lines with "TOTAL" for the file. Every line repeats the
// compression figures, so that each stands on its own.
#include "bench/report.h"

namespace bench {
namespace {

// A field quoted when it holds a comma, a quote or a line break.
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

class CsvReport final : public Report {
public:
    CsvReport(std::ostream& out, std::ostream& notes) : out_(out), notes_(notes) {}

    void begin(const std::string& machine, const TimerSettings&) override {
        notes_ << "zeltra_bench on " << machine << "\n";
        out_ << "file,codec,level,decoder,original_bytes,compressed_bytes,stored_files,ratio,"
                "compress_mb_s,decompress_mb_s\n";
    }

    void file(const std::string& path, const std::vector<Measurement>& rows) override {
        write_rows(path, rows);
        out_.flush();
    }

    void total(std::size_t, const std::vector<Measurement>& rows) override { write_rows("TOTAL", rows); }

    void end(const std::vector<std::string>& missing_peers) override {
        if (!missing_peers.empty()) notes_ << "zeltra_bench: " << missing_peers_note(missing_peers) << "\n";
        out_.flush();
    }

private:
    void write_rows(const std::string& file, const std::vector<Measurement>& rows) {
        for (const Measurement& row : rows) {
            out_ << csv_field(file) << ',' << csv_field(row.codec) << ',' << row.level << ','
                 << row.decoder << ',' << row.original_bytes << ',' << row.compressed_bytes << ','
                 << row.stored_files << ',' << format_fixed(row.ratio(), 4) << ','
                 << format_fixed(row.compress_mb_per_second(), 3) << ','
                 << (row.decoded_bytes == 0 ? "" : format_fixed(row.decompress_mb_per_second(), 3))
                 << '\n';
        }
    }

    std::ostream& out_;
    std::ostream& notes_;
};

}  // namespace

std::unique_ptr<Report> make_csv_report(std::ostream& out, std::ostream& notes) {
    return std::make_unique<CsvReport>(out, notes);
}

}  // namespace bench
