/*
 * Returns a string literal, which callers must not free.
 */
#include "codec/zeltra.h"

extern "C" ZELTRA_API const char* zeltra_version_string() {
    return ZELTRA_VERSION_STRING;
}
