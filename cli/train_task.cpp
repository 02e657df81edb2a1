/*
 * Builds a dictionary from sample inputs in three stages: collect, train, write. Each input is
 * read whole and appended to one shared buffer, with its length noted beside it, and the trainer
 * gets both arrays at once. The result goes through a temporary output, so the target name appears
 * only once the dictionary is complete. Failures are reported where they are noticed and turn into
 * a false return, which stops the later stages.
 */
#include "cli/train_task.h"

#include <sys/stat.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/fd_stream.h"
#include "cli/input_file.h"
#include "cli/input_walk.h"
#include "cli/messages.h"
#include "cli/temporary_output.h"
#include "codec/zeltra.h"

namespace zeltra::cli {
namespace {

// The trainer takes less than 2 GiB of samples in all.
constexpr std::uint64_t kMaxSampleBytes = 0x7FFFFFFF;

// The samples lie end to end in bytes with no separator; sizes, in the same order, is what tells
// them apart. Sizes of 3 and 5 mean that the second sample is bytes 3 to 7.
struct Samples {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> sizes;
};

// Appends one input as one sample, or reports why not and returns false. An empty input still adds
// an entry, of size 0, and so counts as a sample.
bool add_sample(const std::string& name, Samples& samples) {
    const std::string shown = name == "-" ? kStandardInputName : name;
    try {
        InputFile input(name);
        const std::vector<std::uint8_t> content = read_whole(input);
        // Tested before the insert, so the buffer never exceeds the limit. It also keeps the
        // narrowing of the size to 32 bits below lossless, since no single sample can be larger
        // than the total.
        if (samples.bytes.size() + content.size() > kMaxSampleBytes) {
            report_error(shown, "the samples come to 2 GiB or more");
            return false;
        }
        samples.bytes.insert(samples.bytes.end(), content.begin(), content.end());
        samples.sizes.push_back(static_cast<std::uint32_t>(content.size()));
        return true;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc does not derive from std::runtime_error, so it needs a handler of its
        // own.
        report_error(shown, "out of memory");
    } catch (const std::runtime_error& error) {
        report_error(shown, error.what());
    }
    return false;
}

void write_dictionary(const Options& options, const std::vector<std::uint8_t>& dictionary) {
    TemporaryOutput output(*options.output);
    // A new file's usual mode, not the temporary file's 0600: a dictionary
    // is for others to read too.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 this gives 0644. The mode stays as set here because commit gets no
    // source file to copy one from, and it has to be set before commit, which closes the
    // descriptor.
    if (::fchmod(output.descriptor(), 0666 & ~mask) != 0) throw_system_error();
    write_fully(output.descriptor(), dictionary.data(), dictionary.size());
    output.commit(nullptr, options.force);
}

}  // namespace

// options.output must hold a name, as it is dereferenced without a test. Errors about a single
// sample name that input, later ones name the target.
bool train_dictionary(const Options& options) {
    Samples samples;
    if (!for_each_input(options, [&](const std::string& name) { return add_sample(name, samples); })) {
        return false;
    }
    const std::string& target = *options.output;
    const auto count = static_cast<std::uint32_t>(samples.sizes.size());
    if (count < ZELTRA_MIN_TRAINING_SAMPLES) {
        report_error(target, "training needs at least " + std::to_string(ZELTRA_MIN_TRAINING_SAMPLES) +
                                 " samples, one per file");
        return false;
    }
    // Allocated at the largest size allowed, because the real size is known only when the trainer
    // returns; the resize below cuts off the unused tail. A returned size of 0 means failure.
    std::vector<std::uint8_t> dictionary(options.max_dictionary);
    const std::uint32_t size = zeltra_train_dictionary(dictionary.data(), options.max_dictionary,
                                                       samples.bytes.data(), samples.sizes.data(), count);
    if (size == 0) {
        report_error(target, "the samples share nothing to train on (or memory ran out)");
        return false;
    }
    dictionary.resize(size);
    // Any exception in here also destroys the TemporaryOutput, which removes its unfinished file
    // before the error is reported.
    try {
        write_dictionary(options, dictionary);
    } catch (const std::runtime_error& error) {
        report_error(target, error.what());
        return false;
    }
    if (options.verbosity >= 2) {
        std::fprintf(stderr, "zeltra: %s: dictionary of %u bytes from %u samples (%s)\n", target.c_str(), size,
                     count, human_size(static_cast<double>(samples.bytes.size())).c_str());
    }
    return true;
}

}  // namespace zeltra::cli
