// SPDX-License-Identifier: GPL-2.0-or-later
// The build's LZSS packer: makes the LZS streams that the program's decoder
// (src/lzss) turns back into pictures. The decoder starts from a ring of 4096
// zero bytes, writes its first byte at ring position 4078 and reads references
// at absolute ring positions; every stream made here is checked against that
// model before it is handed out.
//
// Every stream ends the way the program's packed files end: its last group has
// fewer than eight items and the flag bits behind them are 0, so the decoder
// takes the next item for a reference and stops at its first byte, which is not
// there; every byte of the stream is consumed. When no parse of the data has an
// item count off a multiple of eight, the last group is an empty one (a lone
// flag byte 0), which the decoder ends on in the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lzss_tool {

// The smallest stream we can make for data, ending as the program's packed files end.
std::vector<uint8_t> PackBest(std::span<const uint8_t> data);

// A stream of exactly exact_size bytes that decodes to data; empty if the best
// packing is larger than exact_size (or the size cannot be met).
std::vector<uint8_t> PackExact(std::span<const uint8_t> data, size_t exact_size);

}  // namespace lzss_tool
