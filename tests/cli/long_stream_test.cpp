// More than 4 GiB of content through zeltra and back through two pipes, with
// no size known in advance: nothing in the frame or the tool stops at 32 bits.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "support/tool_process.h"

namespace zeltra::cli_test {
namespace {

constexpr std::uint64_t kContentSize = (std::uint64_t{4} << 30) + (std::uint64_t{1} << 20) + 123;
constexpr std::size_t kPiece = 1 << 20;

// Piece number n of the content: zeros, which compress fast, after the
// piece's number, so that a lost, doubled or moved piece shows.
void fill_piece(std::uint64_t n, std::vector<char>& piece) {
    std::fill(piece.begin(), piece.end(), 0);
    std::memcpy(piece.data(), &n, sizeof n);
}

TEST(LongStream, MoreThanFourGibibytesThroughPipes) {
    int source[2];
    int middle[2];
    int sink[2];
    ASSERT_EQ(::pipe2(source, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(middle, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(sink, O_CLOEXEC), 0);
    const driver_test::DriverOptions options{"/tmp", {}};
    const pid_t compressor = driver_test::start_program(tool_path(), {"-1", "-c"}, options,
                                                        driver_test::ChildStreams{source[0], middle[1], -1});
    const pid_t decompressor = driver_test::start_program(tool_path(), {"-d", "-c"}, options,
                                                          driver_test::ChildStreams{middle[0], sink[1], -1});
    for (const int end : {source[0], middle[0], middle[1], sink[1]}) ::close(end);

    std::thread feeder([&] {
        std::vector<char> piece(kPiece);
        bool open = true;
        for (std::uint64_t sent = 0, n = 0; open && sent < kContentSize; ++n) {
            fill_piece(n, piece);
            const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, kContentSize - sent));
            for (std::size_t done = 0; open && done < size;) {
                const ssize_t put = ::write(source[1], piece.data() + done, size - done);
                open = put > 0;  // false when the compressor stopped reading
                if (open) done += static_cast<std::size_t>(put);
            }
            sent += size;
        }
        ::close(source[1]);
    });

    std::vector<char> expected(kPiece);
    std::vector<char> got(kPiece);
    std::uint64_t received = 0;
    std::uint64_t first_difference = kContentSize;
    for (;;) {
        const std::size_t offset = static_cast<std::size_t>(received % kPiece);
        const ssize_t n = ::read(sink[0], got.data() + offset, kPiece - offset);
        if (n <= 0) break;
        if (offset == 0) fill_piece(received / kPiece, expected);
        if (first_difference == kContentSize &&
            std::memcmp(got.data() + offset, expected.data() + offset, static_cast<std::size_t>(n)) != 0) {
            first_difference = received;
        }
        received += static_cast<std::uint64_t>(n);
    }
    ::close(sink[0]);
    feeder.join();
    EXPECT_EQ(driver_test::wait_for_exit(compressor), 0);
    EXPECT_EQ(driver_test::wait_for_exit(decompressor), 0);
    EXPECT_EQ(received, kContentSize);
    EXPECT_EQ(first_difference, kContentSize) << "the first difference";
}

}  // namespace
}  // namespace zeltra::cli_test
