// SPDX-License-Identifier: GPL-2.0-or-later
// How fast frames are encoded and recorded. A headless run records about
// 1,500 frames, nearly all in mode 13h.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/picture/png_writer.h"
#include "host/picture/text_screen.h"
#include "host/record/recorder.h"
#include "pc/vga.h"

namespace {

// Something like the show: flat areas, a gradient picture, some noise where
// the lens distorts.
struct ShowLikeScreens {
  ShowLikeScreens() : display(pc::kDisplayBytes), text(pc::kTextBytes), dac(pc::kDacBytes) {
    uint32_t noise = 12345;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        uint8_t v = y < 60 ? static_cast<uint8_t>(16 + (x + y) / 8 % 64) : 0;
        if (x >= 130 && x < 190 && y >= 80 && y < 140) {
          noise = noise * 1103515245 + 12345;
          v = static_cast<uint8_t>(noise >> 24);
        }
        display[y * 320 + x] = v;
      }
    }
    for (size_t i = 0; i < text.size(); i += 2) {
      text[i] = (i / 160) % 3 ? static_cast<uint8_t>(0xB0 + i % 40) : ' ';
      text[i + 1] = static_cast<uint8_t>(0x10 + i % 7);
    }
    for (size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i % 64);
  }
  std::vector<uint8_t> display, text, dac;
};

void BM_EncodeGraphicsFrame(benchmark::State& state) {
  const ShowLikeScreens s;
  std::vector<uint8_t> palette(host::kPngPaletteBytes);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = host::ExpandDacComponent(s.dac[i]);
  std::vector<uint8_t> png;
  for (auto _ : state) {
    host::EncodeIndexedPng(s.display.data(), 320, 200, palette.data(),
                           static_cast<int>(state.range(0)), &png);
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_EncodeGraphicsFrame)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_RenderAndEncodeTextFrame(benchmark::State& state) {
  const ShowLikeScreens s;
  std::vector<uint32_t> rgb(host::kTextScreenPixels);
  std::vector<uint8_t> png;
  for (auto _ : state) {
    host::RenderTextScreen(s.text.data(), s.dac.data(), rgb.data(), nullptr);
    host::EncodeRgbPng(rgb.data(), 720, 400, static_cast<int>(state.range(0)), &png);
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_RenderAndEncodeTextFrame)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_RenderTextScreen(benchmark::State& state) {
  const ShowLikeScreens s;
  std::vector<uint32_t> rgb(host::kTextScreenPixels);
  for (auto _ : state) {
    host::RenderTextScreen(s.text.data(), s.dac.data(), rgb.data(), nullptr);
    benchmark::DoNotOptimize(rgb.data());
  }
}
BENCHMARK(BM_RenderTextScreen)->Unit(benchmark::kMicrosecond);

// The whole path, files included, into a scratch directory.
void BM_RecordFrame(benchmark::State& state) {
  const ShowLikeScreens s;
  const uint8_t mode = static_cast<uint8_t>(state.range(0));
  std::string pattern = (std::filesystem::temp_directory_path() / "recorder_bench_XXXXXX").string();
  const std::string dir = mkdtemp(pattern.data());
  const std::string frames = dir + "/frames";
  if (!host::RecorderOpen(frames)) {
    state.SkipWithError("cannot open the recorder");
    return;
  }
  pc::EmuTime t = 0;
  for (auto _ : state) {
    host::RecorderAddFrame(pc::FrameView{t, mode, s.display.data(), s.text.data(), s.dac.data()});
    t += 14'268'000'000;
  }
  host::RecorderClose();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_RecordFrame)
    ->Arg(pc::kModeGraphics13h)
    ->Arg(pc::kModeText03h)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
