// SPDX-License-Identifier: GPL-2.0-or-later
// The packed form of an HSC-Tracker module (.hsp): the unpacked size as a
// little-endian 16-bit number, then (count, value) pairs, each standing for
// `count` copies of `value`, until that size is reached. A pure function from
// the file's bytes to the module's bytes, or a refusal with its reason; it
// reads nothing past the input and writes nothing past the output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hsc/hsc_format.h"

namespace hsc {

inline constexpr size_t kHspSizeFieldBytes = 2;
inline constexpr size_t kHspPairBytes = 2;  // count, value

enum class HspResult {
  kOk,
  kNoSizeField,     // fewer than two bytes
  kSizeOutOfRange,  // the declared size cannot be a module (kHscModuleMinBytes..MaxBytes)
  kHalfPair,        // the runs end in the middle of a pair before reaching the size
  kRunsShort,       // the runs end before the declared size is reached
  kTrailingBytes,   // bytes follow the pair that reaches the declared size
};

// Unpacks `packed` into `out` (room for kHscModuleMaxBytes). On kOk, *out_size
// is the declared size, every byte up to it came from a run, and the pair
// that reached it is the file's last (its count may go past the size). On
// any refusal *out_size is 0 and `out` holds nothing of use.
HspResult HspUnpack(const uint8_t* packed, size_t packed_size, uint8_t* out, size_t* out_size);

// One line of plain words for a refusal ("" for kOk).
const char* HspResultText(HspResult result);

}  // namespace hsc
