// SPDX-License-Identifier: GPL-2.0-or-later
// Our synthesizer beside two other OPL emulators, on the same register writes:
// 300 emulated seconds of the intro's song, rendered mono at the chip's own
// rate. woody (DOSBox's) and Nuked OPL3 are libadplug's, called through its
// public emulator classes. Compare samples per CPU second (items_per_second);
// the last lines give our speed as a multiple of each.
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "opl2/opl2.h"
#include "song_writes.h"

namespace {

constexpr double kSongSeconds = 300.0;
// libadplug's Nuked emulator renders two channels whatever it is asked for.
constexpr int kNukedChannels = 2;

const std::vector<song_writes::Write>& Writes() {
  static const std::vector<song_writes::Write> writes = song_writes::IntroSong(kSongSeconds);
  return writes;
}

void Report(benchmark::State& state, uint32_t total) {
  state.SetItemsProcessed(state.iterations() * total);
  state.counters["x_real_time"] =
      benchmark::Counter(kSongSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Ours(benchmark::State& state) {
  const uint32_t total = song_writes::SamplesOf(kSongSeconds);
  std::vector<int16_t> out(total);
  for (auto _ : state) {
    opl::Opl2 chip;
    opl::Reset(chip);
    song_writes::Play(
        Writes(), out.data(), total, [&](uint8_t r, uint8_t v) { opl::WriteRegister(chip, r, v); },
        [&](int16_t* o, uint32_t n) { opl::Generate(chip, o, n); });
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, total);
}
BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);

template <typename Emulator, int kChannels>
void RunAdplug(benchmark::State& state, Emulator& emulator) {
  const uint32_t total = song_writes::SamplesOf(kSongSeconds);
  std::vector<int16_t> out(static_cast<size_t>(total) * kChannels);
  for (auto _ : state) {
    emulator.init();
    song_writes::Play(
        Writes(), out.data(), total, [&](uint8_t r, uint8_t v) { emulator.write(r, v); },
        [&](int16_t* o, uint32_t n) {
          emulator.update(out.data() + (o - out.data()) * kChannels, static_cast<int>(n));
        });
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, total);
}

void BM_Woody(benchmark::State& state) {
  CWemuopl woody(opl::kOplRateHz, true, false);
  RunAdplug<CWemuopl, 1>(state, woody);
}
BENCHMARK(BM_Woody)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Nuked(benchmark::State& state) {
  CNemuopl nuked(opl::kOplRateHz);
  RunAdplug<CNemuopl, kNukedChannels>(state, nuked);
}
BENCHMARK(BM_Nuked)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The console's table, and each emulator's samples per CPU second kept for
// the ratios (the median when the runs are repeated).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // Single runs, or only their medians when nothing else is shown.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const auto it = run.counters.find("items_per_second");
      if (it != run.counters.end()) rates_[run.run_name.function_name].push_back(it->second);
    }
  }

  void PrintRatios() const {
    const double ours = Median("BM_Ours");
    for (const char* other : {"BM_Woody", "BM_Nuked"}) {
      const double theirs = Median(other);
      if (ours > 0.0 && theirs > 0.0) {
        std::printf("ours / %s: %.2fx (%.1f vs %.1f M samples per CPU second)\n", other + 3,
                    ours / theirs, ours / 1e6, theirs / 1e6);
      }
    }
  }

 private:
  double Median(const std::string& name) const {
    const auto it = rates_.find(name);
    if (it == rates_.end() || it->second.empty()) return 0.0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  std::map<std::string, std::vector<double>> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
