/*
 * Takes one input through a run: process opens it, works out where the result goes, checks for
 * cases to refuse, runs the frame code, then commits the output and perhaps removes the input.
 * Output to a file goes through a TemporaryOutput, so nothing is committed when an exception comes
 * first. Failures tied to a certain file travel as TaskError up to process_file, which prints them
 * and returns false. A benchmark leaves this path as soon as the input is open.
 */
#include "cli/file_task.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include "cli/benchmark.h"
#include "cli/fd_stream.h"
#include "cli/frame_stream.h"
#include "cli/input_file.h"
#include "cli/input_walk.h"
#include "cli/messages.h"
#include "cli/progress_line.h"
#include "cli/range_read.h"
#include "cli/temporary_output.h"

namespace zeltra::cli {
namespace {

// A failure of the input named in the message (or of its output).
struct TaskError : std::runtime_error {
    // The name kept here is the file to blame, which may be the output and not the input;
    // process_file prints it instead of the input's own name.
    TaskError(std::string file, const std::string& reason) : std::runtime_error(reason), name(std::move(file)) {}
    std::string name;
};

bool writes_data(Mode mode) { return mode == Mode::compress || mode == Mode::decompress; }

// Whether the output is a file named after the input, beside it.
bool output_beside_input(const Options& options, const std::string& name) {
    return writes_data(options.mode) && !options.output && !options.to_stdout && name != "-";
}

// Where the result goes: nowhere (test, list), standard output, or a file.
struct Destination {
    enum Kind { none, standard_output, file } kind = none;
    std::string path;

    std::string name() const { return kind == standard_output ? kStandardOutputName : path; }
};

// The order of the tests decides: an explicit output comes first, then standard output, and only
// then is a name made from the input's. With the suffix ".x", compressing "notes" gives "notes.x"
// and decompressing "notes.x" gives "notes". An input without the suffix is refused when
// decompressing, since no output name can be derived from it.
Destination choose_destination(const Options& options, const std::string& name) {
    if (!writes_data(options.mode)) return {};
    if (options.output) {
        if (*options.output == "-") return {Destination::standard_output, {}};
        return {Destination::file, *options.output};
    }
    if (options.to_stdout || name == "-") return {Destination::standard_output, {}};
    const std::string& suffix = options.suffix;
    if (options.mode == Mode::compress) {
        if (has_suffix(name, suffix) && !options.force) {
            throw TaskError(name, "already has the " + suffix + " suffix; use -f to compress it again");
        }
        return {Destination::file, name + suffix};
    }
    if (!has_suffix(name, suffix)) throw TaskError(name, "unknown suffix (not " + suffix + "); use -c or -o");
    return {Destination::file, name.substr(0, name.size() - suffix.size())};
}

// The link count includes the name in hand, so a count of 3 prints as "2 other hard links".
std::string other_links(nlink_t links) {
    const nlink_t others = links - 1;
    return std::to_string(others) + " other hard link" + (others == 1 ? "" : "s");
}

// Refuses, unless -f, to write a file beside an input that is not a regular
// file (a FIFO, a device, the /dev/fd/N of a process substitution) or that
// is a symbolic link, since the file written would not stand for it; and to
// remove, with --rm, one name of a file that has others, since its data
// would stay.
void check_input_kind(const Options& options, const std::string& name, const InputFile& input) {
    if (!output_beside_input(options, name) || options.force) return;
    if (!input.is_regular()) throw TaskError(name, "is not a regular file; use -c or -f");
    if (input.is_symbolic_link()) throw TaskError(name, "is a symbolic link; use -f to follow it");
    if (options.remove_inputs && input.status().st_nlink > 1) {
        throw TaskError(name, "has " + other_links(input.status().st_nlink) + "; use -f to force");
    }
}

// Device and inode together identify a file, whatever path led to it, so two hard links of one
// file compare equal.
bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Refuses what must not happen before any byte is read or written.
void check_before_start(const Options& options, const InputFile& input, const Destination& destination) {
    const bool compressed_input = options.mode != Mode::compress;
    if (compressed_input && input.is_standard() && ::isatty(STDIN_FILENO) && !options.force) {
        throw TaskError(input.name(), "refusing to read compressed data from a terminal; use -f to force");
    }
    if (options.mode == Mode::compress && destination.kind == Destination::standard_output &&
        ::isatty(STDOUT_FILENO) && !options.force) {
        throw TaskError(input.name(), "refusing to write compressed data to a terminal; use -f to force");
    }
    if (destination.kind != Destination::file) return;
    struct stat existing;
    // lstat looks at the name itself, so a dangling symbolic link counts as existing. A failed
    // call is taken as nothing being there, whatever its reason.
    if (::lstat(destination.path.c_str(), &existing) != 0) return;
    if (!options.force) throw TaskError(destination.path, kFileExists);
    // From here on -f is in force, so this check and the next are ones that -f does not lift.
    if (S_ISDIR(existing.st_mode)) throw TaskError(destination.path, "is a directory");
    if (same_file(existing, input.status())) throw TaskError(input.name(), "input and output are the same file");
}

// Picks the frame routine by mode. Test, and decompress without a range, leave the switch for
// decompress_stream below; test gets there with output -1, so it decodes without writing. A
// WriteError passes through to process, which blames the output.
Outcome run_frame_code(const Options& options, InputFile& input, int output, ProgressLine& progress,
                       ListReport& listing) {
    const ProgressFunction report = [&progress](std::uint64_t content, std::uint64_t framed) {
        progress.update(content, framed);
    };
    switch (options.mode) {
    case Mode::compress:
        return compress_stream(input.descriptor(), output,
                               CompressSettings{options.level, options.block_size, options.threads, options.seekable,
                                                options.dictionary_bytes.get(), options.compact},
                               input.size_left(), report);
    case Mode::decompress:
        if (!options.range) break;
        if (!input.is_regular()) throw std::runtime_error("--range needs a regular file");
        return read_range(input.descriptor(), output, options.range->first, options.range->end,
                          options.threads, options.dictionary_bytes.get());
    case Mode::list:
        return list_stream(input.descriptor(), listing.details_of(input.name()));
    default:
        break;
    }
    return decompress_stream(input.descriptor(), output,
                             DecompressSettings{options.threads, options.memory_limit, options.dictionary_bytes.get()},
                             report);
}

void print_verbose_line(const Options& options, const Outcome& outcome, const std::string& name) {
    const char* plural = outcome.blocks == 1 ? "" : "s";
    if (options.mode == Mode::test) {
        std::fprintf(stderr, "%s: OK, %" PRIu64 " bytes in %" PRIu64 " block%s\n", name.c_str(), outcome.content,
                     outcome.blocks, plural);
        return;
    }
    const bool compressing = options.mode == Mode::compress;
    // Content and framed keep their meaning in both directions, which differ only in what is
    // printed first: 1000 content bytes framed as 400 show as 1000 -> 400 when compressing and 400
    // -> 1000 when decompressing. The ratio takes framed before content both ways.
    const std::uint64_t from = compressing ? outcome.content : outcome.framed;
    const std::uint64_t to = compressing ? outcome.framed : outcome.content;
    std::fprintf(stderr, "%s: %" PRIu64 " -> %" PRIu64 " bytes, ratio %s, %" PRIu64 " block%s\n", name.c_str(), from,
                 to, ratio_text(static_cast<double>(outcome.framed), static_cast<double>(outcome.content)).c_str(),
                 outcome.blocks, plural);
}

// List mode and verbosity 0 rule progress out even when it was asked for; otherwise the automatic
// setting shows it only if standard error is a terminal.
bool progress_wanted(const Options& options) {
    if (options.mode == Mode::list || options.verbosity == 0) return false;
    if (options.progress == Progress::automatic) return ::isatty(STDERR_FILENO) != 0;
    return options.progress == Progress::on;
}

// --rm, once the output is in place. Removing a link leaves the data where
// other names still reach it, which the user is told.
void remove_input(const Options& options, const std::string& name, const InputFile& input) {
    if (::unlink(name.c_str()) != 0) {
        throw TaskError(name, std::string("output written, but the input could not be removed: ") +
                                  std::strerror(errno));
    }
    if (options.verbosity == 0) return;
    if (input.is_symbolic_link()) {
        report_warning(name, "removed the symbolic link; the file it points to stays");
    } else if (input.status().st_nlink > 1) {
        report_warning(name, "removed this name only; the data stays under its " +
                                 other_links(input.status().st_nlink));
    }
}

// The order of steps protects the input: open, check, write to the temporary, commit, and remove
// last. An exception at one step leaves out those after it, so the input is unlinked only once
// commit has returned.
void process(const Options& options, const std::string& name, ListReport& listing) {
    // Held in an optional so that opening can fail inside the try while the file stays open to the
    // end of the function.
    std::optional<InputFile> input_holder;
    try {
        input_holder.emplace(name);
    } catch (const std::runtime_error& error) {
        throw TaskError(name == "-" ? kStandardInputName : name, error.what());
    }
    InputFile& input = *input_holder;
    if (options.mode == Mode::benchmark) return benchmark_input(options, input);
    check_input_kind(options, name, input);
    const Destination destination = choose_destination(options, name);
    check_before_start(options, input, destination);

    ProgressLine progress(progress_wanted(options), input.name(), input.size_left(), options.mode == Mode::compress);
    // Stays empty for standard output, test and list. Once set, it is destroyed on the way out by
    // return or by exception, whether or not commit was reached.
    std::optional<TemporaryOutput> temporary;
    int output = -1;
    if (destination.kind == Destination::file) {
        try {
            temporary.emplace(destination.path);
        } catch (const std::runtime_error& error) {
            throw TaskError(destination.path, error.what());
        }
        output = temporary->descriptor();
    } else if (destination.kind == Destination::standard_output) {
        output = STDOUT_FILENO;
    }
    Outcome outcome;
    // Only a failed write is pinned on the output here. Faults and read errors go on to
    // process_file, which reports them under the input's name.
    try {
        outcome = run_frame_code(options, input, output, progress, listing);
    } catch (const WriteError& error) {
        throw TaskError(destination.name(), error.what());
    }
    progress.clear();
    if (temporary) {
        try {
            temporary->commit(input.is_regular() ? &input.status() : nullptr, options.force);
        } catch (const std::runtime_error& error) {
            throw TaskError(destination.path, error.what());
        }
    }
    if (options.mode == Mode::list) listing.add(outcome, input.name());
    if (options.verbosity >= 2 && options.mode != Mode::list) print_verbose_line(options, outcome, input.name());
    const bool output_is_file = destination.kind == Destination::file;
    // Standard input has no name to unlink, and without an output file there would be no stored
    // copy to take the input's place.
    if (options.remove_inputs && output_is_file && !input.is_standard()) remove_input(options, name, input);
}

}  // namespace

bool process_file(const Options& options, const std::string& name, ListReport& listing) {
    const std::string shown = name == "-" ? kStandardInputName : name;
    // The handlers go from narrow to wide: TaskError and std::bad_alloc both derive from
    // std::exception, so a handler for that placed first would take them and lose the file to
    // blame or the plain message.
    try {
        process(options, name, listing);
        return true;
    } catch (const TaskError& error) {
        report_error(error.name, error.what());
    } catch (const std::bad_alloc&) {
        report_error(shown, "out of memory");
    } catch (const std::exception& error) {
        report_error(shown, error.what());
    }
    return false;
}

}  // namespace zeltra::cli
