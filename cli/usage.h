// The texts of --help and --version.
#pragma once

namespace zeltra::cli {

void print_help();
void print_version();

}  // namespace zeltra::cli
