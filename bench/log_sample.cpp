// zeltra_log_sample: writes a service log of about 1 MB (or the given number
// of bytes) for the benchmark, the same bytes on every run and machine: one
// line per request, with a timestamp that counts up and a few fields that
// vary. Many positions share 16 bytes and more with earlier lines, the case
// that makes a match search walk far.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// xorshift32: a fixed sequence everywhere.
class Random {
public:
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    std::uint32_t below(std::uint32_t bound) { return next() % bound; }

private:
    std::uint32_t state_ = 2463534242u;
};

std::string log_line(std::uint64_t millis, Random& random) {
    static const char* const kLevels[] = {"INFO", "INFO", "INFO", "INFO", "WARN", "ERROR"};
    static const char* const kMethods[] = {"GET", "GET", "GET", "POST", "PUT"};
    static const char* const kPaths[] = {"/api/v1/orders", "/api/v1/orders/items", "/api/v1/users",
                                         "/api/v2/search", "/healthz", "/static/app.js"};
    const unsigned status = random.below(20) == 0 ? 500 : random.below(8) == 0 ? 404 : 200;
    char line[256];
    std::snprintf(line, sizeof line,
                  "2026-12-%02u %02u:%02u:%02u.%03u %-5s [worker-%u] %s %s?page=%u status=%u "
                  "bytes=%u duration_ms=%u request_id=%08x\n",
                  static_cast<unsigned>(1 + millis / 86400000 % 28),
                  static_cast<unsigned>(millis / 3600000 % 24),
                  static_cast<unsigned>(millis / 60000 % 60),
                  static_cast<unsigned>(millis / 1000 % 60), static_cast<unsigned>(millis % 1000),
                  kLevels[random.below(6)], random.below(8), kMethods[random.below(5)],
                  kPaths[random.below(6)], random.below(20), status, 200 + random.below(40000),
                  random.below(250), random.next());
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: zeltra_log_sample OUTFILE [BYTES]  (default 1000000)\n");
        return 2;
    }
    const long bytes = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 1000000;
    if (bytes <= 0) {
        std::fprintf(stderr, "zeltra_log_sample: BYTES must be a positive number\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    Random random;
    std::uint64_t millis = 0;
    std::string text;
    while (text.size() < static_cast<std::size_t>(bytes)) {
        millis += random.below(400);
        text += log_line(millis, random);
    }
    text.resize(static_cast<std::size_t>(bytes));
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
