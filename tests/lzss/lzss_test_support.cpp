// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for the LZSS tests.
#include "lzss_test_support.h"

#include <algorithm>
#include <cstring>

#include "lzss/lzss.h"

namespace lzss_test {
namespace {

// Feeds LzssDecode from memory while recording its reads and writes, and supplies a second
// decoder, a stream builder and generated images to test against. Decode passes one Recorder as
// the opaque argument, so both callbacks share its read position and its run. StreamBuilder writes
// the layout ObviousDecode reads: a flag byte before every eight items, lowest bit first, set for
// a literal and clear for a reference.
struct Recorder {
  std::span<const uint8_t> stream;
  size_t at;
  size_t bytes_per_read;
  DecodeRun run;
};

void RecordingRead(void* recorder, uint8_t* buffer, uint16_t* count) {
  Recorder& r = *static_cast<Recorder*>(recorder);
  const size_t n =
      std::min({r.bytes_per_read, r.stream.size() - r.at, size_t{lzss::kLzssBlockBytes}});
  // An empty span may have a null data pointer, which memcpy must not get even for zero bytes.
  if (n > 0) std::memcpy(buffer, r.stream.data() + r.at, n);
  r.at += n;
  *count = static_cast<uint16_t>(n);
  r.run.read_counts.push_back(*count);
}

void RecordingWrite(void* recorder, const uint8_t* buffer, uint16_t count, uint16_t* written) {
  Recorder& r = *static_cast<Recorder*>(recorder);
  r.run.output.insert(r.run.output.end(), buffer, buffer + count);
  r.run.write_counts.push_back(count);
  *written = count;
}

}  // namespace

void StreamBuilder::OpenItem() {
  if (items_ % 8 == 0) {
    // Kept as an index because later push_backs may move the bytes.
    flag_at_ = bytes_.size();
    bytes_.push_back(0);
  }
}

StreamBuilder& StreamBuilder::Literal(uint8_t byte) {
  OpenItem();
  bytes_[flag_at_] |= static_cast<uint8_t>(1u << (items_ % 8));
  bytes_.push_back(byte);
  ++items_;
  return *this;
}

StreamBuilder& StreamBuilder::Literals(std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) Literal(b);
  return *this;
}

StreamBuilder& StreamBuilder::Reference(unsigned source, unsigned length) {
  OpenItem();
  bytes_.push_back(static_cast<uint8_t>(source & 0xFF));
  // Source must be below 4096 and length 3 to 18: source 0xABC with length 18 gives bytes 0xBC,
  // 0xAF.
  bytes_.push_back(static_cast<uint8_t>(((source >> 8) << 4) | (length - 3)));
  ++items_;
  return *this;
}

DecodeRun Decode(std::span<const uint8_t> stream, size_t bytes_per_read) {
  Recorder recorder{stream, 0, bytes_per_read, {}};
  lzss::LzssDecode(RecordingRead, RecordingWrite, &recorder);
  return std::move(recorder.run);
}

ObviousResult ObviousDecode(std::span<const uint8_t> stream) {
  std::vector<uint8_t> ring(4096, 0);
  // 18 bytes, the longest reference, before the ring's end.
  size_t r = 4078;
  size_t in = 0;
  ObviousResult result{{}, StopAt::kFlagByte, 0};
  for (;;) {
    // Reached only before the first group or after eight whole items, so the initial kFlagByte
    // stands.
    if (in == stream.size()) return result;
    const uint8_t flags = stream[in++];
    for (int bit = 0; bit < 8; ++bit) {
      if (flags & (1 << bit)) {
        if (in == stream.size()) {
          result.stop = StopAt::kLiteral;
          return result;
        }
        const uint8_t c = stream[in++];
        result.output.push_back(c);
        ring[r] = c;
        r = (r + 1) % 4096;
      } else {
        if (in == stream.size()) {
          result.stop = StopAt::kReferenceFirstByte;
          return result;
        }
        if (in + 1 == stream.size()) {
          result.stop = StopAt::kReferenceSecondByte;
          return result;
        }
        const size_t source = stream[in] + 256 * (stream[in + 1] >> 4);
        const size_t length = (stream[in + 1] & 0x0F) + 3;
        in += 2;
        // Copied bytewise because the source may overlap the output: with source r - 1, length 5
        // repeats the last byte five times.
        for (size_t k = 0; k < length; ++k) {
          const uint8_t c = ring[(source + k) % 4096];
          result.output.push_back(c);
          ring[r] = c;
          r = (r + 1) % 4096;
        }
      }
      ++result.items;
    }
  }
}

std::vector<uint8_t> PictureLike(size_t height, size_t margin_columns, size_t margin_rows,
                                 uint32_t seed) {
  constexpr size_t kColumns = 320;
  constexpr uint8_t kMarginColour = 81;
  constexpr size_t kGlyphColumns = 8;
  constexpr uint32_t kGlyphKinds = 12;
  std::vector<uint8_t> image(kColumns * height, kMarginColour);
  uint32_t state = seed;
  // Returns the high half, since the low bits of such a generator repeat after short periods.
  auto next = [&state] { return state = state * 1'103'515'245u + 12'345u, state >> 16; };
  uint32_t glyph = 0;
  // Adding the margin rather than subtracting it keeps an oversized margin from wrapping around.
  for (size_t c = margin_columns; c + margin_columns < kColumns; ++c) {
    const size_t x = (c - margin_columns) % kGlyphColumns;
    if (x == 0) glyph = next() % kGlyphKinds;
    for (size_t row = margin_rows; row + margin_rows < height; ++row) {
      const size_t y = row - margin_rows;
      const uint32_t cell = (glyph * 131 + x * 17 + (y / 2) * 29) * 2'654'435'761u;
      // Two blank columns part the glyphs; the hash's top three bits, 0 to 7, fill about half the
      // cells.
      if (x < kGlyphColumns - 2 && (cell >> 29) < 4)
        image[c * height + row] = static_cast<uint8_t>(96 + glyph + y % 5);
    }
  }
  std::fill_n(image.begin() + (kColumns - 1) * height, height, uint8_t{0});
  return image;
}

}  // namespace lzss_test
