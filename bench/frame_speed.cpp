// zeltra_frame_speed: the streaming interface of zeltra_frame.h on files
// concatenated, on one thread and on all, beside the zeltra tool doing the
// same. The interface is fed and drained in pieces of 64 KiB; the tool reads
// a file and writes to /dev/null. Each figure is the fastest of three runs,
// in MB/s (10^6 bytes of content per second).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zeltra_frame.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/input_files.h"
#include "bench/timer.h"

// Joins the input files into one buffer and measures how fast it is packed and unpacked, first
// with a thread count of 1 and then with 0, which stands for all. For each count an untimed
// streaming round trip yields the frame and checks the decoded length; only then do the timed runs
// start. The same frame goes to a temporary folder for the tool to decode. The tool runs as a
// child process, so its figures include starting that process and its file input.
extern char** environ;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bounds both directions: one call is handed at most 65536 bytes and has room for 65536 bytes of
// output.
constexpr std::size_t kPiece = 64 << 10;

struct Settings {
    int level = 6;
    std::uint32_t block_size = 1u << 20;
    // The build must define this macro as a string; --tool replaces it at run time.
    std::string tool = ZELTRA_CLI_BINARY;
    std::vector<std::string> inputs;
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: zeltra_frame_speed [--level N] [--block-size BYTES] [--tool PATH] FILE|FOLDER...\n");
    std::exit(2);
}

Settings parse(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option given last, without its value, fails these tests, falls through to the "--"
        // branch and ends in usage, so ++i stays inside argv.
        const bool has_value = i + 1 < argc;
        if (argument == "--level" && has_value) {
            settings.level = std::atoi(argv[++i]);
        } else if (argument == "--block-size" && has_value) {
            settings.block_size = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (argument == "--tool" && has_value) {
            settings.tool = argv[++i];
        } else if (argument.rfind("--", 0) == 0) {
            usage();
        } else {
            settings.inputs.push_back(argument);
        }
    }
    if (settings.inputs.empty()) usage();
    return settings;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "zeltra_frame_speed: %s\n", what.c_str());
    std::exit(1);
}

void check(std::size_t result, const char* what) {
    // The zeltra calls return a count or an error in the same size_t, so a result must pass
    // through here before it is used as a count.
    if (zeltra_is_error(result)) fail(std::string(what) + ": " + zeltra_error_string(result));
}

// Cuts the content into pieces and appends whatever the encoder puts out for each. For example,
// 100000 bytes go in as 65536 with ZELTRA_CONTINUE and then 34464 with ZELTRA_END.
Bytes stream_compress(const Bytes& content, const Settings& settings, unsigned threads) {
    zeltra_frame_options options;
    zeltra_frame_options_default(&options);
    options.level = settings.level;
    options.block_size = settings.block_size;
    options.threads = threads;
    options.content_size = content.size();
    zeltra_encoder* const e = zeltra_encoder_create(&options);
    if (e == nullptr) fail("invalid level or block size");
    Bytes frame;
    Bytes room(kPiece);
    std::size_t given = 0;
    // Not 0, so that the loop also runs for empty content; its first piece then has length 0 and
    // already carries ZELTRA_END.
    std::size_t left = 1;
    while (left != 0) {
        const std::size_t piece = std::min(kPiece, content.size() - given);
        // The piece that reaches the end of the content carries ZELTRA_END itself: 131072 bytes
        // make two pieces, with no empty third one.
        const zeltra_end_op op = given + piece == content.size() ? ZELTRA_END : ZELTRA_CONTINUE;
        zeltra_in_buffer in{content.data() + given, piece, 0};
        // One room of output may not be enough for a piece. The loop repeats until the piece is
        // consumed and, after ZELTRA_END, until the encoder has nothing left to write.
        do {
            zeltra_out_buffer out{room.data(), room.size(), 0};
            left = zeltra_encoder_compress(e, &out, &in, op);
            check(left, "compress");
            // The room is reused by each call, so only its first out.pos bytes belong to this one.
            frame.insert(frame.end(), room.data(), room.data() + out.pos);
        } while (in.pos < in.size || (op == ZELTRA_END && left != 0));
        // The inner loop does not end before in.pos reaches in.size, so this advances by the whole
        // piece.
        given += in.pos;
    }
    zeltra_encoder_free(e);
    return frame;
}

// Decodes the frame and returns the content's length; the content itself
// is passed over, as the tool's goes to /dev/null.
std::size_t stream_decompress(const Bytes& frame, unsigned threads) {
    zeltra_decoder* const d = zeltra_decoder_create(threads, 0);
    Bytes room(kPiece);
    std::size_t content = 0;
    std::size_t given = 0;
    std::size_t left = 1;
    // Having handed over the whole frame is not enough to stop: the decoder may still hold content
    // that did not fit in the room, which a nonzero left tells.
    while (given < frame.size() || left != 0) {
        zeltra_in_buffer in{frame.data() + given, std::min(kPiece, frame.size() - given), 0};
        zeltra_out_buffer out{room.data(), room.size(), 0};
        left = zeltra_decoder_decompress(d, &out, given < frame.size() ? &in : nullptr);
        check(left, "decompress");
        // The decoder may take only part of the input when the room fills up; the next turn starts
        // again at the first byte it did not take.
        given += in.pos;
        content += out.pos;
    }
    zeltra_decoder_free(d);
    return content;
}

// Runs the tool with its standard input from a file and its output to
// /dev/null; fails unless it exits with 0.
void run_tool(const std::string& tool, const std::vector<std::string>& arguments, const std::string& input) {
    // These actions take effect in the child alone, so this program's own standard output, where
    // the table goes, stays as it is.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The first entry is the program's name by convention, and the null pointer pushed last marks
    // the end. The casts only satisfy the parameter's type; the strings belong to the caller and
    // outlive the call.
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn returns the error number instead of setting errno, and it does not search PATH,
    // so tool has to be a path.
    const int error = posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) fail(tool + ": " + std::strerror(error));
    int status = 0;
    // WEXITSTATUS means something only after a normal exit, hence WIFEXITED first; a child ended
    // by a signal counts as failed too.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fail(tool + " failed");
    }
}

void write_whole(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // fclose belongs to the test because buffered bytes may reach the disk only then, so a full
    // disk can show up there.
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        fail("cannot write " + path);
    }
}

// For example, 50000000 bytes in 0.25 s give 200 MB/s.
double megabytes_per_second(std::size_t bytes, double seconds) { return static_cast<double>(bytes) / seconds / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = parse(argc, argv);
    Bytes content;
    try {
        for (const std::string& path : bench::expand_inputs(settings.inputs)) {
            const Bytes file = bench::read_file(path);
            content.insert(content.end(), file.begin(), file.end());
        }
    } catch (const std::exception& error) {
        fail(error.what());
    }

    // mkdtemp writes the folder's real name over the Xs, so this must be a writable array.
    char folder_template[] = "/tmp/zeltra_frame_speed.XXXXXX";
    if (::mkdtemp(folder_template) == nullptr) fail("cannot make a temporary folder");
    const std::string folder = folder_template;
    const std::string content_path = folder + "/content";
    const std::string frame_path = folder + "/content.zlt";
    write_whole(content_path, content);

    // hardware_concurrency may return 0 when the number is not known; the table then shows 1.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const bench::TimerSettings timer{0.1, 3};
    const std::string level = "-" + std::to_string(settings.level);
    const std::string block_size = std::to_string(settings.block_size);
    std::printf("%zu bytes, level %d, blocks of %u bytes, %u logical processors\n\n", content.size(), settings.level,
                settings.block_size, cores);
    std::printf("| Interface | Threads | Compressed | Compress MB/s | Decompress MB/s |\n");
    std::printf("| :-------- | ------: | ---------: | ------------: | --------------: |\n");
    for (const unsigned threads : {1u, 0u}) {
        const Bytes frame = stream_compress(content, settings, threads);
        if (stream_decompress(frame, threads) != content.size()) fail("the content came back at another length");
        const double packing = bench::fastest_seconds_per_call([&] { stream_compress(content, settings, threads); }, timer);
        const double unpacking = bench::fastest_seconds_per_call([&] { stream_decompress(frame, threads); }, timer);
        const unsigned shown = threads == 0 ? cores : threads;
        std::printf("| streaming | %u | %zu | %.1f | %.0f |\n", shown, frame.size(),
                    megabytes_per_second(content.size(), packing), megabytes_per_second(content.size(), unpacking));

        // The tool decodes the very frame the streaming rows were measured on; the second pass
        // overwrites the first one's file.
        write_whole(frame_path, frame);
        const std::string t = std::to_string(threads);
        const double tool_packing = bench::fastest_seconds_per_call(
            [&] { run_tool(settings.tool, {"-c", level, "-T", t, "-B", block_size}, content_path); }, timer);
        const double tool_unpacking =
            bench::fastest_seconds_per_call([&] { run_tool(settings.tool, {"-dc", "-T", t}, frame_path); }, timer);
        std::printf("| zeltra tool | %u | %zu | %.1f | %.0f |\n", shown, frame.size(),
                    megabytes_per_second(content.size(), tool_packing),
                    megabytes_per_second(content.size(), tool_unpacking));
    }
    // rmdir removes only an empty folder, so both files have to go first.
    std::remove(content_path.c_str());
    std::remove(frame_path.c_str());
    ::rmdir(folder.c_str());
    return 0;
}
