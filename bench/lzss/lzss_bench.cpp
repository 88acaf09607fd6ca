// SPDX-License-Identifier: GPL-2.0-or-later
// Decode throughput of a packed 320x60 picture, the size of the intro's title,
// and the packer's time for it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "lzss/lzss.h"
#include "lzss/lzss_encoder.h"
#include "lzss_test_support.h"

namespace {

constexpr size_t kTitleBytes = 19'200;
constexpr size_t kTitlePackedBytes = 5'155;

struct MemoryStreams {
  std::vector<uint8_t> packed;
  size_t packed_at;
  size_t unpacked;
};
MemoryStreams g_streams;

void ReadFromMemory(void*, uint8_t* buffer, uint16_t* count) {
  const size_t left = g_streams.packed.size() - g_streams.packed_at;
  const size_t n = left < lzss::kLzssBlockBytes ? left : lzss::kLzssBlockBytes;
  std::memcpy(buffer, g_streams.packed.data() + g_streams.packed_at, n);
  g_streams.packed_at += n;
  *count = static_cast<uint16_t>(n);
}

void CountWritten(void*, const uint8_t* buffer, uint16_t count, uint16_t* written) {
  benchmark::DoNotOptimize(buffer);
  g_streams.unpacked += count;
  *written = count;
}

void BM_DecodeTitlePicture(benchmark::State& state) {
  const std::vector<uint8_t> picture = lzss_test::PictureLike(60, 32, 15, 1);
  g_streams.packed = lzss_tool::PackExact(picture, kTitlePackedBytes);
  lzss::LzssInit(lzss_test::kAnySegment);
  for (auto _ : state) {
    g_streams.packed_at = 0;
    g_streams.unpacked = 0;
    lzss::LzssDecode(ReadFromMemory, CountWritten, nullptr);
    if (g_streams.unpacked != kTitleBytes) state.SkipWithError("wrong output size");
  }
  lzss::LzssDone();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTitleBytes));
}
BENCHMARK(BM_DecodeTitlePicture);

void BM_PackBestTitlePicture(benchmark::State& state) {
  const std::vector<uint8_t> picture = lzss_test::PictureLike(60, 32, 15, 1);
  for (auto _ : state) benchmark::DoNotOptimize(lzss_tool::PackBest(picture));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTitleBytes));
}
BENCHMARK(BM_PackBestTitlePicture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
