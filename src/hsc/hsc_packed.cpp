// SPDX-License-Identifier: GPL-2.0-or-later
// Unpacking .hsp files; every read is bounded by the input, every write by
// the declared size, which is itself bounded by the largest module.
#include "hsc/hsc_packed.h"

#include <cstring>

namespace hsc {

HspResult HspUnpack(const uint8_t* packed, size_t packed_size, uint8_t* out, size_t* out_size) {
  *out_size = 0;
  if (packed == nullptr || packed_size < kHspSizeFieldBytes) return HspResult::kNoSizeField;
  const size_t declared = packed[0] | static_cast<size_t>(packed[1]) << 8;
  if (declared < kHscModuleMinBytes || declared > kHscModuleMaxBytes)
    return HspResult::kSizeOutOfRange;
  size_t written = 0;
  size_t at = kHspSizeFieldBytes;
  while (written < declared) {
    if (at == packed_size) return HspResult::kRunsShort;
    if (at + kHspPairBytes > packed_size) return HspResult::kHalfPair;
    size_t count = packed[at];
    const uint8_t value = packed[at + 1];
    at += kHspPairBytes;
    if (count > declared - written) count = declared - written;
    std::memset(out + written, value, count);
    written += count;
  }
  // Anything after would be a file that only starts like a packed module.
  if (at != packed_size) return HspResult::kTrailingBytes;
  *out_size = declared;
  return HspResult::kOk;
}

const char* HspResultText(HspResult result) {
  switch (result) {
    case HspResult::kOk:
      return "";
    case HspResult::kNoSizeField:
      return "too short for a packed module (no size field)";
    case HspResult::kSizeOutOfRange:
      return "its declared unpacked size is outside the module sizes (2,739 to 59,188 bytes)";
    case HspResult::kHalfPair:
      return "the packed runs end in half a pair";
    case HspResult::kRunsShort:
      return "the packed runs end before the declared size";
    case HspResult::kTrailingBytes:
      return "bytes follow the packed runs";
  }
  return "unknown packing fault";
}

}  // namespace hsc
