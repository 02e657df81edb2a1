// The fixed texts the driver prints on standard output.
#pragma once

namespace zeltra::driver {

// Printed first on every run.
void print_banner();

// The syntax error and the usage text, for a wrong number of arguments.
void print_usage();

// The library's revision and the sizes of its two decoders.
void print_library_info();

// Failures met in more than one place: each prints its message and returns
// its exit code.
int report_out_of_memory();
int report_read_failure();
int report_write_failure();

}  // namespace zeltra::driver
