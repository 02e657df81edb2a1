/*
 * Writes name-prefixed messages to standard error and turns sizes and ratios into short text.
 */
#include "cli/messages.h"

#include <cstdio>

namespace zeltra::cli {

void report_error(const std::string& name, const std::string& reason) {
    std::fprintf(stderr, "zeltra: %s: %s\n", name.c_str(), reason.c_str());
}

void report_warning(const std::string& name, const std::string& reason) {
    std::fprintf(stderr, "zeltra: %s: warning: %s\n", name.c_str(), reason.c_str());
}

std::string human_size(double bytes) {
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
    int unit = 0;
    // The limit of 5 keeps unit inside kUnits. 1536 is divided once and gives "1.5 KiB"; from 1024
    // PiB on the number just grows.
    while (bytes >= 1024 && unit < 5) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
    return text;
}

std::string ratio_text(double compressed, double original) {
    // Guards the division; 250 of 1000 gives "0.250".
    if (original <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", compressed / original);
    return text;
}

}  // namespace zeltra::cli
