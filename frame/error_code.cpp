/*
 * Packs a fault and a block number into one size_t: the top bit marks an error, the low five bits
 * hold the fault and the number lies between. Fault 2 in block 3 gives 98 below the top bit.
 */
#include "frame/error_code.h"

namespace zeltra::frame {
namespace {

constexpr unsigned kFaultBits = 5;
static_assert(kFaultCount <= (1u << kFaultBits));
constexpr size_t kFirstCode = ~size_t{0} / 2 + 1;
constexpr size_t kLargestNumber = (~size_t{0} / 2) >> kFaultBits;

}  // namespace

size_t error_code(Fault fault, uint64_t block_number) {
    const size_t number = block_number <= kLargestNumber ? static_cast<size_t>(block_number) : 0;
    return kFirstCode | number << kFaultBits | static_cast<size_t>(fault);
}

bool is_error_code(size_t code) { return code >= kFirstCode; }

Fault code_fault(size_t code) { return static_cast<Fault>(code & ((1u << kFaultBits) - 1)); }

uint64_t code_block_number(size_t code) { return (code & ~kFirstCode) >> kFaultBits; }

}  // namespace zeltra::frame
