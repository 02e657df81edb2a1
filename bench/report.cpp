/*
 * Formats two small pieces of text for reports: a note listing peers and a number with fixed
 * decimals.
 */
#include "bench/report.h"

#include <cstdio>

namespace bench {

std::string missing_peers_note(const std::vector<std::string>& missing_peers) {
    std::string note;
    for (const std::string& peer : missing_peers) note += (note.empty() ? "" : ", ") + peer;
    return note + ": not found when this program was built; install the development "
                  "packages and build again to measure them";
}

std::string format_fixed(double value, int decimals) {
    char text[64];
    // snprintf cuts text beyond 63 characters instead of overrunning the buffer.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace bench
