// SPDX-License-Identifier: GPL-2.0-or-later
// The LZS stream's constants, shared by the decoder and the build's packer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lzss {

inline constexpr size_t kLzssRingPositions = 4096;
inline constexpr uint16_t kLzssRingMask = kLzssRingPositions - 1;
inline constexpr size_t kLzssMinReferenceLength = 3;
inline constexpr size_t kLzssMaxReferenceLength = 18;
inline constexpr uint8_t kLzssLengthFieldMask = 0x0F;  // B1 bits 3-0: length − 3
inline constexpr unsigned kLzssSourceHighShift = 4;    // B1 bits 7-4: position bits 11-8
// The first decoded byte goes to 4078, 18 below the ring's end.
inline constexpr uint16_t kLzssInitialRingPosition = kLzssRingPositions - kLzssMaxReferenceLength;

static_assert(kLzssInitialRingPosition == 4078);
static_assert(kLzssMaxReferenceLength - kLzssMinReferenceLength == kLzssLengthFieldMask);

}  // namespace lzss
