// What the decoding module adds to the library's decoder: its start.
#include "codec/format/bit_reader.h"

extern "C" __attribute__((export_name("start"))) void start() {
    zeltra::format::fill_gamma_tables();
}
