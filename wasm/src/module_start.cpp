// The start of both modules: the decoders' gamma tables are filled here
// rather than stored in the binaries (the compressing module decodes each
// block of levels 10 to 12 to check it).
#include "codec/format/bit_reader.h"

extern "C" __attribute__((export_name("start"))) void start() {
    zeltra::format::fill_gamma_tables();
}
