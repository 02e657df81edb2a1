// Markdown: a table per file, then the TOTAL table and the notes. Columns
// are padded so that the text reads as a table too.
#include <algorithm>
#include <sstream>

#include "bench/report.h"

namespace bench {
namespace {

using Cells = std::vector<std::string>;

// Writes the report as Markdown tables. For each table, cells_of turns the measurements into text,
// write_table finds the column widths from all of them, and write_line pads and prints each row.
// Columns are matched by position alone, so kHeader, kRightAligned and the list in cells_of must
// keep the same seven entries in the same order. The only state carried between tables is whether
// a stored file was seen, which decides on the note at the end.
const Cells kHeader = {"Codec", "Level", "Decoder", "Compressed", "Ratio", "Compress MB/s",
                       "Decompress MB/s"};
const std::vector<bool> kRightAligned = {false, true, false, true, true, true, true};

// Three significant digits or more: slow codecs run at hundredths of a MB/s.
std::string format_speed(double mb_per_second) {
    // So 0.046 is shown with three decimals, 4.57 with two, 45.7 with one and 457 with none.
    const int decimals = mb_per_second < 1 ? 3 : mb_per_second < 10 ? 2 : mb_per_second < 100 ? 1 : 0;
    return format_fixed(mb_per_second, decimals);
}

// A file's own table needs no count, as in "1200 (stored)"; the TOTAL row covers many files and
// tells how many, as in "5300 (2 stored)".
std::string compressed_cell(const Measurement& row, bool total) {
    const std::string size = std::to_string(row.compressed_bytes);
    if (row.stored_files == 0) return size;
    if (!total) return size + " (stored)";
    return size + " (" + std::to_string(row.stored_files) + " stored)";
}

// A codec's further decoders leave the compression cells blank: they share
// the first decoder's compression.
Cells cells_of(const Measurement& row, bool total) {
    const bool first = row.decoder_index == 0;
    // The last cell is a dash when no bytes were decoded, since there is no speed to show then.
    return {row.codec,
            row.level,
            row.decoder,
            first ? compressed_cell(row, total) : "",
            first ? format_fixed(row.ratio(), 3) : "",
            first ? format_speed(row.compress_mb_per_second()) : "",
            row.decoded_bytes == 0 ? "-" : format_speed(row.decompress_mb_per_second())};
}

std::string pad(const std::string& cell, std::size_t width, bool right) {
    // The width must be at least the cell's size, or the unsigned subtraction would wrap around to
    // a huge length; write_table sees to that by taking the maximum. "47" in a width of 5 gets
    // three spaces.
    const std::string fill(width - cell.size(), ' ');
    return right ? fill + cell : cell + fill;
}

void write_line(std::ostream& out, const Cells& cells, const std::vector<std::size_t>& widths) {
    out << "|";
    for (std::size_t column = 0; column < cells.size(); ++column) {
        out << " " << pad(cells[column], widths[column], kRightAligned[column]) << " |";
    }
    out << "\n";
}

void write_table(std::ostream& out, const std::vector<Measurement>& rows, bool total) {
    std::vector<Cells> body;
    // Every row is turned into text before anything is printed, because the widths depend on the
    // longest cell of each column.
    for (const Measurement& row : rows) body.push_back(cells_of(row, total));
    std::vector<std::size_t> widths;
    // Starting from the titles keeps the header within its columns even when all cells are
    // shorter.
    for (const std::string& title : kHeader) widths.push_back(title.size());
    for (const Cells& cells : body) {
        for (std::size_t column = 0; column < cells.size(); ++column) {
            widths[column] = std::max(widths[column], cells[column].size());
        }
    }
    write_line(out, kHeader, widths);
    out << "|";
    for (std::size_t column = 0; column < widths.size(); ++column) {
        // One character is left for the colon, so the rule is as wide as its column: a width of 5
        // gives four dashes and a colon. The minimum of 3 would matter only for a title shorter
        // than today's.
        const std::string dashes(std::max<std::size_t>(widths[column], 3) - 1, '-');
        // The colon's side tells Markdown the alignment: at the end for right, at the start for
        // left.
        out << " " << (kRightAligned[column] ? dashes + ":" : ":" + dashes) << " |";
    }
    out << "\n";
    for (const Cells& cells : body) write_line(out, cells, widths);
    out << "\n";
}

std::string timing_rule(const TimerSettings& timer) {
    // A minimum of 0 makes the sentence about repetitions below untrue, so it gets its own
    // wording.
    if (timer.min_seconds == 0) return "Each time is of one call (--min-time 0): a smoke test, not a measurement.";
    std::ostringstream rule;
    rule << "Each time is the fastest of " << timer.repetitions
         << " repetitions; a repetition calls the code until " << timer.min_seconds
         << " s have passed; a call that alone lasts that long is made once.";
    return rule.str();
}

bool any_stored(const std::vector<Measurement>& rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [](const Measurement& row) { return row.stored_files > 0; });
}

// Expects begin first, then file for each input, total and end. It keeps only a reference to the
// stream, which must outlive the report.
class MarkdownReport final : public Report {
public:
    explicit MarkdownReport(std::ostream& out) : out_(out) {}

    void begin(const std::string& machine, const TimerSettings& timer) override {
        out_ << "# zeltra_bench\n\n"
             << "- Machine: " << machine << ".\n"
             << "- " << timing_rule(timer) << "\n"
             << "- Ratio = compressed / original size. MB/s counts 10^6 bytes of input for "
                "compression and of output for decompression.\n"
             << "- Every decompression is checked byte for byte against the input.\n\n";
    }

    void file(const std::string& path, const std::vector<Measurement>& rows) override {
        // rows must not be empty, as front() needs an element. The rows of a table describe the
        // same input, so the first one's size serves for the heading.
        out_ << "## " << path << " (" << rows.front().original_bytes << " bytes)\n\n";
        write_table(out_, rows, false);
        // Remembered here because end is not given any rows; once true it stays true.
        stored_seen_ = stored_seen_ || any_stored(rows);
        // Shows each finished table at once, which matters in a long run, and keeps it if a later
        // file fails.
        out_.flush();
    }

    void total(std::size_t files, const std::vector<Measurement>& rows) override {
        out_ << "## TOTAL (" << files << " files, " << rows.front().original_bytes << " bytes)\n\n";
        write_table(out_, rows, true);
    }

    void end(const std::vector<std::string>& missing_peers) override {
        // The explanation appears only if some file's table carries the mark.
        if (stored_seen_) {
            out_ << "(stored): compress_block returned 0, as it does for data it cannot make "
                    "smaller; such a file is kept as it is. TOTAL counts it at its original size "
                    "and leaves it out of the decompression speed.\n\n";
        }
        if (!missing_peers.empty()) out_ << "Not measured: " << missing_peers_note(missing_peers) << ".\n";
        out_.flush();
    }

private:
    std::ostream& out_;
    bool stored_seen_ = false;
};

}  // namespace

std::unique_ptr<Report> make_markdown_report(std::ostream& out) {
    return std::make_unique<MarkdownReport>(out);
}

}  // namespace bench
