#include "cli/file_task.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <cstring>

#include "cli/fd_stream.h"
#include "cli/frame_stream.h"
#include "cli/messages.h"
#include "cli/progress_line.h"
#include "cli/temporary_output.h"

namespace zeltra::cli {
namespace {

constexpr char kSuffix[] = ".zlt";
constexpr std::size_t kSuffixLength = sizeof kSuffix - 1;

// A failure of the input named in the message (or of its output).
struct TaskError : std::runtime_error {
    TaskError(std::string file, const std::string& reason) : std::runtime_error(reason), name(std::move(file)) {}
    std::string name;
};

bool has_suffix(const std::string& name) {
    return name.size() > kSuffixLength && name.compare(name.size() - kSuffixLength, kSuffixLength, kSuffix) == 0;
}

bool writes_data(Mode mode) { return mode == Mode::compress || mode == Mode::decompress; }

// An open input: the file, or standard input for "-".
class Input {
public:
    explicit Input(const std::string& name) : standard_(name == "-"), name_(standard_ ? kStandardInputName : name) {
        if (standard_) {
            descriptor_ = STDIN_FILENO;
        } else {
            descriptor_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
            if (descriptor_ < 0) throw_system_error();
        }
        if (::fstat(descriptor_, &status_) != 0) throw_system_error();
        if (S_ISDIR(status_.st_mode)) throw std::runtime_error("is a directory");
    }
    ~Input() {
        if (!standard_) ::close(descriptor_);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    int descriptor() const { return descriptor_; }
    bool is_standard() const { return standard_; }
    const std::string& name() const { return name_; }
    bool is_regular() const { return S_ISREG(status_.st_mode); }
    const struct stat& status() const { return status_; }

    // The bytes left to read, when the input is a regular file.
    std::optional<std::uint64_t> size_left() const {
        if (!is_regular()) return std::nullopt;
        const off_t here = ::lseek(descriptor_, 0, SEEK_CUR);
        if (here < 0 || here > status_.st_size) return std::nullopt;
        return static_cast<std::uint64_t>(status_.st_size - here);
    }

private:
    bool standard_;
    std::string name_;
    int descriptor_ = -1;
    struct stat status_ {};
};

// Where the result goes: nowhere (test, list), standard output, or a file.
struct Destination {
    enum Kind { none, standard_output, file } kind = none;
    std::string path;
};

Destination choose_destination(const Options& options, const std::string& name) {
    if (!writes_data(options.mode)) return {};
    if (options.output) {
        if (*options.output == "-") return {Destination::standard_output, {}};
        return {Destination::file, *options.output};
    }
    if (options.to_stdout || name == "-") return {Destination::standard_output, {}};
    if (options.mode == Mode::compress) {
        if (has_suffix(name) && !options.force) {
            throw TaskError(name, "already has the .zlt suffix; use -f to compress it again");
        }
        return {Destination::file, name + kSuffix};
    }
    if (!has_suffix(name)) throw TaskError(name, "unknown suffix (not .zlt); use -c or -o");
    return {Destination::file, name.substr(0, name.size() - kSuffixLength)};
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Refuses what must not happen before any byte is read or written.
void check_before_start(const Options& options, const Input& input, const Destination& destination) {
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
    if (::lstat(destination.path.c_str(), &existing) != 0) return;
    if (!options.force) throw TaskError(destination.path, kFileExists);
    if (S_ISDIR(existing.st_mode)) throw TaskError(destination.path, "is a directory");
    if (same_file(existing, input.status())) throw TaskError(input.name(), "input and output are the same file");
}

Outcome run_frame_code(const Options& options, Input& input, int output, ProgressLine& progress) {
    const ProgressFunction report = [&progress](std::uint64_t content, std::uint64_t framed) {
        progress.update(content, framed);
    };
    switch (options.mode) {
    case Mode::compress:
        return compress_stream(input.descriptor(), output,
                               CompressSettings{options.level, options.block_size, options.threads},
                               input.size_left(), report);
    case Mode::list:
        return list_stream(input.descriptor());
    default:
        return decompress_stream(input.descriptor(), output, DecompressSettings{options.threads, options.memory_limit},
                                 report);
    }
}

void print_list_line(const Outcome& outcome, const std::string& name) {
    char check[40];
    if (outcome.frames == 1) {
        std::snprintf(check, sizeof check, "XXH64 %016" PRIx64, outcome.checksum);
    } else {
        std::snprintf(check, sizeof check, "XXH64, %" PRIu64 " frames", outcome.frames);
    }
    std::printf("%12" PRIu64 " %13" PRIu64 " %6s %7" PRIu64 "  %-22s  %s\n", outcome.framed, outcome.content,
                ratio_text(static_cast<double>(outcome.framed), static_cast<double>(outcome.content)).c_str(),
                outcome.blocks, check, name.c_str());
}

void print_verbose_line(const Options& options, const Outcome& outcome, const std::string& name) {
    const char* plural = outcome.blocks == 1 ? "" : "s";
    if (options.mode == Mode::test) {
        std::fprintf(stderr, "%s: OK, %" PRIu64 " bytes in %" PRIu64 " block%s\n", name.c_str(), outcome.content,
                     outcome.blocks, plural);
        return;
    }
    const bool compressing = options.mode == Mode::compress;
    const std::uint64_t from = compressing ? outcome.content : outcome.framed;
    const std::uint64_t to = compressing ? outcome.framed : outcome.content;
    std::fprintf(stderr, "%s: %" PRIu64 " -> %" PRIu64 " bytes, ratio %s, %" PRIu64 " block%s\n", name.c_str(), from,
                 to, ratio_text(static_cast<double>(outcome.framed), static_cast<double>(outcome.content)).c_str(),
                 outcome.blocks, plural);
}

bool progress_wanted(const Options& options) {
    if (options.mode == Mode::list || options.verbosity == 0) return false;
    if (options.progress == Progress::automatic) return ::isatty(STDERR_FILENO) != 0;
    return options.progress == Progress::on;
}

void process(const Options& options, const std::string& name) {
    const Destination destination = choose_destination(options, name);
    std::optional<Input> input_holder;
    try {
        input_holder.emplace(name);
    } catch (const std::runtime_error& error) {
        throw TaskError(name == "-" ? kStandardInputName : name, error.what());
    }
    Input& input = *input_holder;
    check_before_start(options, input, destination);

    ProgressLine progress(progress_wanted(options), input.name(), input.size_left(), options.mode == Mode::compress);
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
    const Outcome outcome = run_frame_code(options, input, output, progress);
    progress.clear();
    if (temporary) {
        try {
            temporary->commit(input.is_regular() ? &input.status() : nullptr, options.force);
        } catch (const std::runtime_error& error) {
            throw TaskError(destination.path, error.what());
        }
    }
    if (options.mode == Mode::list) print_list_line(outcome, input.name());
    if (options.verbosity >= 2 && options.mode != Mode::list) print_verbose_line(options, outcome, input.name());
    const bool output_is_file = destination.kind == Destination::file;
    if (options.remove_inputs && output_is_file && !input.is_standard() && ::unlink(name.c_str()) != 0) {
        throw TaskError(name, std::string("output written, but the input could not be removed: ") +
                                  std::strerror(errno));
    }
}

}  // namespace

void print_list_header() {
    std::printf("%12s %13s %6s %7s  %-22s  %s\n", "compressed", "uncompressed", "ratio", "blocks", "check", "name");
}

bool process_file(const Options& options, const std::string& name) {
    const std::string shown = name == "-" ? kStandardInputName : name;
    try {
        process(options, name);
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
