// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for the LZSS tests: hand-made streams, a recording run of the
// decoder, a slow obvious decoder to compare with, picture-like data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lzss_test {

// A segment for the error location of LzssInit, where a test needs none.
inline constexpr uint16_t kAnySegment = 0x0006;

// Builds a stream item by item; flag bits behind the last item stay 0.
class StreamBuilder {
 public:
  StreamBuilder& Literal(uint8_t byte);
  StreamBuilder& Literals(std::span<const uint8_t> bytes);
  StreamBuilder& Reference(unsigned source, unsigned length);
  std::vector<uint8_t> Bytes() const { return bytes_; }

 private:
  void OpenItem();
  std::vector<uint8_t> bytes_;
  size_t flag_at_ = 0;
  size_t items_ = 0;
};

// What one LzssDecode did through its operations.
struct DecodeRun {
  std::vector<uint8_t> output;
  std::vector<uint16_t> read_counts;
  std::vector<uint16_t> write_counts;
};

// Runs LzssDecode on stream, the reader giving at most bytes_per_read a call.
DecodeRun Decode(std::span<const uint8_t> stream, size_t bytes_per_read = 8192);

// Where the obvious decoder found the input at its end.
enum class StopAt { kFlagByte, kLiteral, kReferenceFirstByte, kReferenceSecondByte };
struct ObviousResult {
  std::vector<uint8_t> output;
  StopAt stop;
  size_t items;  // complete items decoded
};
// The format read the slow, plain way: a 4096-byte ring indexed modulo 4096.
ObviousResult ObviousDecode(std::span<const uint8_t> stream);

// A column image like the intro's pictures: 320 columns of height bytes,
// glyphs of a few shades inside a margin of colour 81, colour 0 in column 319.
std::vector<uint8_t> PictureLike(size_t height, size_t margin_columns, size_t margin_rows,
                                 uint32_t seed);

}  // namespace lzss_test
