// SPDX-License-Identifier: GPL-2.0-or-later
// The LZSS decoder on arbitrary streams: the same bytes as the plain
// reference decoder, whatever the reader's counts, whole blocks written
// before the last, no read after the end, and no more output than the input
// can stand for.
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "fuzz_targets.h"
#include "lzss/lzss.h"
#include "lzss_test_support.h"

namespace fuzz {
namespace {

constexpr size_t kMostOutputPerInputByte = 9;  // a two-byte reference of 18
// Counts the reader gives, in the order the input's first byte sets.
constexpr size_t kReadCounts[] = {1, 2, 3, 7, 255, 4096, 8191, lzss::kLzssBlockBytes};
constexpr size_t kReadCountKinds = sizeof kReadCounts / sizeof kReadCounts[0];

struct Reader {
  std::span<const uint8_t> stream;
  size_t at = 0;
  uint8_t pattern = 0;  // low 3 bits: first count, next 3: the step between
  size_t calls = 0;
  bool ended = false;
  bool read_after_end = false;
  std::vector<uint8_t> output;
  std::vector<uint16_t> write_counts;
};

void Read(void* context, uint8_t* buffer, uint16_t* count) {
  Reader& r = *static_cast<Reader*>(context);
  if (r.ended) r.read_after_end = true;
  const size_t kind = ((r.pattern & 7) + r.calls * (r.pattern >> 3 & 7)) % kReadCountKinds;
  const size_t n = std::min(kReadCounts[kind], r.stream.size() - r.at);
  if (n) std::memcpy(buffer, r.stream.data() + r.at, n);
  r.at += n;
  ++r.calls;
  r.ended = n == 0;
  *count = static_cast<uint16_t>(n);
}

void Write(void* context, const uint8_t* buffer, uint16_t count, uint16_t* written) {
  Reader& r = *static_cast<Reader*>(context);
  r.output.insert(r.output.end(), buffer, buffer + count);
  r.write_counts.push_back(count);
  *written = count;
}

std::string Check(const Reader& r) {
  if (r.read_after_end) return "read again after the input ended";
  if (!r.ended) return "decode stopped before the input ended";
  if (r.write_counts.empty()) return "no write at the end";
  for (size_t i = 0; i + 1 < r.write_counts.size(); ++i)
    if (r.write_counts[i] != lzss::kLzssBlockBytes)
      return "a write before the last was not a block";
  if (r.write_counts.back() != r.output.size() % lzss::kLzssBlockBytes)
    return "the last write was not the rest";
  if (r.output.size() > kMostOutputPerInputByte * r.stream.size())
    return "more output than the input can stand for";
  if (r.output != lzss_test::ObviousDecode(r.stream).output)
    return "output differs from the reference decoder's";
  return "";
}

}  // namespace

std::string LzssOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return "";
  // Ready after the first call; the blocks stay for the process's life.
  lzss::LzssInit(lzss_test::kAnySegment);
  Reader reader;
  reader.pattern = data[0];
  reader.stream = std::span<const uint8_t>(data + 1, size - 1);
  lzss::LzssDecode(Read, Write, &reader);
  return Check(reader);
}

}  // namespace fuzz
