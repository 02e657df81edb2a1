/* CHECK for the C programs: counts and reports a condition that fails, and
 * goes on. */
#ifndef ZELTRA_TESTS_C_CHECK_H
#define ZELTRA_TESTS_C_CHECK_H

#include <stdio.h>

static int failures = 0;

#define CHECK(condition)                                                    \
    do {                                                                    \
        if (!(condition)) {                                                 \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                     \
        }                                                                   \
    } while (0)

#endif
