// SPDX-License-Identifier: GPL-2.0-or-later
// How fast the host runs the emulated show: one lens frame, and a whole
// headless run in each pace (no recording), in host time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "intro/intro.h"
#include "intro/intro_state.h"
#include "intro/resources.h"
#include "lens/lens_scene.h"
#include "lens/lens_table.h"
#include "pc/clock.h"
#include "pc/dos_files.h"
#include "pc/host_hooks.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/scripted_keys.h"
#include "pc/vga.h"

namespace {

void BM_LensFrame(benchmark::State& state) {
  lens::BuildLensTable();
  pc::SetPace(pc::Pace::kFrame);
  pc::ResetMachine();
  pc::SetVideoModeBios(pc::kModeGraphics13h);
  auto back = std::make_unique<video::FrameBuffer>(), work = std::make_unique<video::FrameBuffer>();
  pc::KeyboardEscAtSample(1);  // Esc stays down: one frame a call
  for (auto _ : state) lens::RunLensScene(*back, *work, intro::WaveTable);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LensFrame);

void BM_WholeShow(benchmark::State& state) {
  const auto pace = state.range(0) ? pc::Pace::kMachine : pc::Pace::kFrame;
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("show_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  // The start line goes to standard output on every run; keep it off the report.
  const int saved = ::dup(STDOUT_FILENO);
  std::FILE* null = std::fopen("/dev/null", "w");
  ::dup2(::fileno(null), STDOUT_FILENO);
  double emulated_s = 0;
  for (auto _ : state) {
    pc::SetPace(pace);
    pc::ResetMachine();
    intro::ResetIntro();
    pc::KeyboardEscAtSample(300);
    intro::IntroMain();
    emulated_s = static_cast<double>(pc::Now()) / pc::kPsPerSecond;
  }
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::fclose(null);
  fs::current_path(old);
  fs::remove_all(dir);
  state.counters["emulated_s"] = emulated_s;
}
BENCHMARK(BM_WholeShow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
