// The optimal compressor's second block: the parser's working arrays for
// one stretch at a time, laid out as the plan sizes them.
#pragma once

#include <cstdint>

#include "codec/encode/optimal/optimal_parser.h"
#include "codec/encode/optimal/optimal_plan.h"
#include "codec/encode/optimal/parse_stretch.h"
#include "codec/encode/optimal/state_plan.h"
#include "codec/encode/optimal/work_memory.h"

namespace zeltra::encode {

// The parser's arrays besides ParserArrays, per stretch position.
struct StretchArrays {
    StretchArrays(WorkMemory& memory, std::uint32_t capacity, std::uint32_t match_capacity,
                  bool with_bridges)
        : match_begin(memory.take<std::uint32_t>(std::uint64_t{capacity} + 1)),
          alternative_begin(memory.take<std::uint32_t>(std::uint64_t{capacity} + 1)),
          matches(memory.take<StretchMatch>(match_capacity)),
          escaped(memory.take<std::uint8_t>(capacity)),
          byte_price(memory.take<std::uint8_t>(capacity)),
          index_width(memory.take<std::uint8_t>(capacity)),
          tokens(memory.take<PathToken>(capacity)),
          literal_bytes(memory.take<std::uint8_t>(capacity)),
          literal_positions(memory.take<std::uint32_t>(capacity)),
          literal_pairs(memory.take<std::uint8_t>(capacity)),
          match_offsets(memory.take<std::uint32_t>(capacity)),
          match_positions(memory.take<std::uint32_t>(capacity)),
          match_widths(memory.take<std::uint8_t>(capacity)),
          scratch{memory.take<std::uint8_t>(capacity), memory.take<std::uint32_t>(capacity)},
          bridges(with_bridges
                      ? memory.take<StretchMatch>(std::uint64_t{capacity} * kBridgesPerPosition)
                      : nullptr) {}

    std::uint32_t* match_begin;  // per position, its first match
    std::uint32_t* alternative_begin;  // and its first farther one
    StretchMatch* matches;
    std::uint8_t* escaped;       // 1 where one byte is a ZeroByte or NearByte
    std::uint8_t* byte_price;    // price of the one-byte token, as planned
    std::uint8_t* index_width;   // index width, as planned
    PathToken* tokens;
    std::uint8_t* literal_bytes;  // the Literals of the tokens
    std::uint32_t* literal_positions;
    std::uint8_t* literal_pairs;
    std::uint32_t* match_offsets;  // the Matches with explicit offsets
    std::uint32_t* match_positions;
    std::uint8_t* match_widths;
    PlanScratch scratch;
    StretchMatch* bridges;  // kBridgesPerPosition per position, where the level offers them
};

// Lays out the parser's block of a plan: ParserArrays, then StretchArrays.
// Over no memory it only adds up the block's size.
struct ParserMemory {
    ParserMemory(void* memory, const OptimalPlan& plan)
        : layout(memory),
          parser(layout, plan.stretch_capacity, plan.settings.states),
          stretch(layout, plan.stretch_capacity, plan.match_capacity,
                  plan.settings.bridge_gap != 0) {}

    WorkMemory layout;
    ParserArrays parser;
    StretchArrays stretch;
};

}  // namespace zeltra::encode
