// zeltra_bench: ZELTRA beside the codecs users would pick instead, on the
// same files in one run.
#include <exception>
#include <iostream>

#include "bench/codec_list.h"
#include "bench/input_files.h"
#include "bench/machine.h"
#include "bench/options.h"
#include "bench/report.h"
#include "bench/run.h"

// Parses the options, expands the inputs, builds the codecs and picks a report, then runs the
// benchmark between the report's begin and end. The exit status is 2 for a wrong command line, 1
// for a failure during the run and 0 otherwise, help included.
int main(int argc, char** argv) {
    bench::Options options;
    try {
        options = bench::parse_options(argc, argv);
    } catch (const bench::UsageError& error) {
        std::cerr << "zeltra_bench: " << error.what() << "\n\n" << bench::usage_text();
        return 2;
    }
    if (options.help) {
        std::cout << bench::usage_text();
        return 0;
    }
    try {
        // Comes before any output, so a wrong path ends the run without a half-written report.
        const std::vector<std::string> files = bench::expand_inputs(options.inputs);
        bench::CodecList list = bench::make_codec_list(options.zeltra_levels);
        // With CSV the notes go to standard error, which keeps standard output pure CSV.
        const std::unique_ptr<bench::Report> report =
            options.csv ? bench::make_csv_report(std::cout, std::cerr) : bench::make_markdown_report(std::cout);
        report->begin(bench::describe_machine(), options.timer);
        bench::run_benchmark(files, list.codecs, options.timer, *report);
        report->end(list.missing_peers);
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "zeltra_bench: error: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
