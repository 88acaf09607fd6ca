// SPDX-License-Identifier: GPL-2.0-or-later
// Our resampler beside libsoxr on the conversion the live sound makes, the
// chip's 49,716 Hz to a 48,000 Hz device, 16-bit mono in and out, fed in
// chunks as the audio thread feeds it. First the quality figures, measured
// alike on every converter:
//   passband ripple  peak-to-peak gain of tones from 20 Hz to 20 kHz
//   stopband         the weakest rejection of a tone between 24,000 Hz (the
//                    output's Nyquist frequency) and 24,858 Hz (the input's),
//                    measured at the frequency it folds to
//   delay            how far the input must run ahead of the output: fed one
//                    sample at a time and drained after each, the largest
//                    lead of the input's time over the output's (with the
//                    output's time taken from an impulse's peak, so that a
//                    converter that shifts the signal is charged for it)
// then each converter's speed, in input samples per CPU second, and the time
// to make one.
//   resampler_compare_bench [--benchmark_filter=none for the figures alone]
#include <benchmark/benchmark.h>
#include <soxr.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/sound/resampler.h"
#include "opl2/opl2.h"

namespace {

constexpr double kInputHz = opl::kOplRateHz;
constexpr int kOutputHz = 48'000;
constexpr size_t kChunkSamples = 64;     // input per push, as the live sound renders
constexpr double kAmplitude = 16'384.0;  // -6 dBFS
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<int16_t>;

struct Converted {
  Samples out;
  double largest_lead_s;  // input time pushed minus output time received
};

struct Converter {
  const char* name;
  Converted (*convert)(const Samples& in, size_t chunk);
};

double LeadS(size_t pushed, size_t received) {
  return pushed / kInputHz - static_cast<double>(received) / kOutputHz;
}

Converted ConvertOurs(const Samples& in, size_t chunk) {
  auto r = std::make_unique<host::Resampler>();
  host::ResamplerInit(*r, opl::kOplRateHz, kOutputHz);
  Converted c{{}, 0.0};
  int16_t block[kChunkSamples];
  for (size_t pushed = 0; pushed < in.size();) {
    const size_t n = std::min(chunk, in.size() - pushed);
    pushed += host::ResamplerPush(*r, in.data() + pushed, n);
    size_t got;
    while ((got = host::ResamplerPull(*r, block, kChunkSamples)) > 0) {
      c.out.insert(c.out.end(), block, block + got);
    }
    c.largest_lead_s = std::max(c.largest_lead_s, LeadS(pushed, c.out.size()));
  }
  return c;
}

Converted ConvertSoxr(const Samples& in, size_t chunk, unsigned long recipe) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
  soxr_error_t error = nullptr;
  soxr_t s = soxr_create(kInputHz, kOutputHz, 1, &error, &io, &quality, nullptr);
  Converted c{{}, 0.0};
  if (error != nullptr) {
    std::fprintf(stderr, "soxr: %s\n", error);
    return c;
  }
  int16_t block[2 * kChunkSamples];
  for (size_t pushed = 0; pushed < in.size();) {
    const size_t n = std::min(chunk, in.size() - pushed);
    size_t taken = 0;
    size_t got = 0;
    do {
      soxr_process(s, in.data() + pushed, n - taken, &taken, block, 2 * kChunkSamples, &got);
      c.out.insert(c.out.end(), block, block + got);
      pushed += taken;
    } while (got == 2 * kChunkSamples);
    c.largest_lead_s = std::max(c.largest_lead_s, LeadS(pushed, c.out.size()));
  }
  soxr_delete(s);
  return c;
}

Converted ConvertSoxrHq(const Samples& in, size_t chunk) {
  return ConvertSoxr(in, chunk, SOXR_HQ);
}
Converted ConvertSoxr16Bit(const Samples& in, size_t chunk) {
  return ConvertSoxr(in, chunk, SOXR_16_BITQ);
}

Converted ConvertSoxrMinimumPhase(const Samples& in, size_t chunk) {
  return ConvertSoxr(in, chunk, SOXR_16_BITQ | SOXR_MINIMUM_PHASE);
}
Converted ConvertSoxrLq(const Samples& in, size_t chunk) {
  return ConvertSoxr(in, chunk, SOXR_LQ | SOXR_MINIMUM_PHASE);
}

Converted ConvertSoxrVhq(const Samples& in, size_t chunk) {
  return ConvertSoxr(in, chunk, SOXR_VHQ);
}

const Converter kConverters[] = {
    {"ours", ConvertOurs},
    {"soxr HQ", ConvertSoxrHq},
    {"soxr 16-bit", ConvertSoxr16Bit},
    {"soxr 16-bit min", ConvertSoxrMinimumPhase},  // soxr's shortest delays
    {"soxr LQ min", ConvertSoxrLq},
    {"soxr VHQ", ConvertSoxrVhq},  // 28-bit: what the 16-bit measurements can show
};

Samples Tone(double hz, size_t count) {
  Samples x(count);
  for (size_t i = 0; i < count; ++i) {
    x[i] = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2.0 * kPi * hz * i / kInputHz)));
  }
  return x;
}

// The amplitude of the tone at `hz` in y[begin, end), by least squares on a
// cosine and a sine: exact for a pure tone, blind to noise elsewhere.
double ToneAmplitude(const Samples& y, size_t begin, size_t end, double hz, double rate_hz) {
  double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
  for (size_t n = begin; n < end; ++n) {
    const double w = 2.0 * kPi * hz * static_cast<double>(n) / rate_hz;
    const double c = std::cos(w);
    const double s = std::sin(w);
    cc += c * c;
    ss += s * s;
    cs += c * s;
    yc += y[n] * c;
    ys += y[n] * s;
  }
  const double det = cc * ss - cs * cs;
  const double a = (yc * ss - ys * cs) / det;
  const double b = (ys * cc - yc * cs) / det;
  return std::hypot(a, b);
}

double GainDb(const Converter& c, double hz) {
  const Samples out = c.convert(Tone(hz, 65'536), kChunkSamples).out;
  const size_t begin = 8'192;  // past any start-up
  const size_t end = std::min<size_t>(out.size(), begin + 40'000);
  return 20.0 * std::log10(ToneAmplitude(out, begin, end, hz, kOutputHz) / kAmplitude);
}

struct Quality {
  double ripple_db;
  double gain_at_20k_db;
  double stopband_alone_db;
  double stopband_busy_db;
  double delay_ms;
};

Quality Measure(const Converter& c) {
  Quality q{};
  double low = 1e9, high = -1e9;
  std::vector<double> passband = {20.0, 20'000.0};
  for (double hz = 80.0; hz < 1'000.0; hz += 60.0) passband.push_back(hz);
  for (double hz = 1'000.0; hz < 20'000.0; hz += 250.0) passband.push_back(hz);
  for (const double hz : passband) {
    const double g = GainDb(c, hz);
    low = std::min(low, g);
    high = std::max(high, g);
  }
  q.ripple_db = high - low;
  q.gain_at_20k_db = GainDb(c, 20'000.0);
  // (Not at 24,000 Hz itself, where the output keeps only the cosine.) Alone,
  // a stopband tone leaves an output of almost nothing, and where that
  // rounds to +-1 decides what is found; a quiet 1 kHz tone riding along
  // spreads the rounding as noise instead, so the busy figure is the 16-bit
  // floor any converter reaches.
  q.stopband_alone_db = q.stopband_busy_db = 1e9;
  for (double hz = 24'019.0; hz < kInputHz / 2; hz += 19.0) {
    for (const bool busy : {false, true}) {
      Samples in = Tone(hz, 65'536);
      if (busy) {
        const Samples companion = Tone(1'000.0, in.size());
        for (size_t i = 0; i < in.size(); ++i) {
          in[i] = static_cast<int16_t>(in[i] + companion[i] / 4);
        }
      }
      const Samples out = c.convert(in, kChunkSamples).out;
      const size_t begin = 8'192;
      const size_t end = std::min<size_t>(out.size(), begin + 40'000);
      const double alias = ToneAmplitude(out, begin, end, kOutputHz - hz, kOutputHz);
      double& worst = busy ? q.stopband_busy_db : q.stopband_alone_db;
      worst = std::min(worst, 20.0 * std::log10(kAmplitude / alias));
    }
  }
  // An impulse in; the peak of what comes out, between samples by a parabola.
  constexpr size_t kImpulseAt = 4'000;
  Samples impulse(16'000, 0);
  impulse[kImpulseAt] = static_cast<int16_t>(kAmplitude);
  const Converted converted = c.convert(impulse, 1);
  const Samples& out = converted.out;
  size_t peak = 1;
  for (size_t i = 1; i + 1 < out.size(); ++i) {
    if (out[i] > out[peak]) peak = i;
  }
  const double y0 = out[peak - 1], y1 = out[peak], y2 = out[peak + 1];
  const double offset = 0.5 * (y0 - y2) / (y0 - 2.0 * y1 + y2);
  const double shift_s = (peak + offset) / kOutputHz - kImpulseAt / kInputHz;
  q.delay_ms = 1e3 * (converted.largest_lead_s + shift_s);
  return q;
}

void PrintQuality() {
  std::printf("49,716 Hz -> 48,000 Hz, 16-bit mono, %zu-sample chunks\n", kChunkSamples);
  std::printf("%-16s %15s %14s %15s %15s %10s\n", "converter", "ripple 0-20kHz", "gain at 20kHz",
              "stopband alone", "stopband busy", "delay");
  for (const Converter& c : kConverters) {
    const Quality q = Measure(c);
    std::printf("%-16s %12.4f dB %11.4f dB %12.1f dB %12.1f dB %7.2f ms\n", c.name, q.ripple_db,
                q.gain_at_20k_db, q.stopband_alone_db, q.stopband_busy_db, q.delay_ms);
  }
  std::fflush(stdout);
}

// Streaming speed: one second of input per iteration through a converter
// made once, fed and drained in the live sound's chunks.
const Samples& OneSecond() {
  static const Samples in = Tone(1'000.0, opl::kOplRateHz);
  return in;
}

void Report(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(OneSecond().size()));
  state.counters["x_real_time"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StreamOurs(benchmark::State& state) {
  auto r = std::make_unique<host::Resampler>();
  host::ResamplerInit(*r, opl::kOplRateHz, kOutputHz);
  const Samples& in = OneSecond();
  int16_t block[2 * kChunkSamples];
  for (auto _ : state) {
    for (size_t pushed = 0; pushed < in.size();) {
      pushed +=
          host::ResamplerPush(*r, in.data() + pushed, std::min(kChunkSamples, in.size() - pushed));
      while (host::ResamplerPull(*r, block, 2 * kChunkSamples) > 0) {
      }
      benchmark::DoNotOptimize(block);
    }
  }
  Report(state);
}
BENCHMARK(BM_StreamOurs);

void BM_StreamSoxr(benchmark::State& state, unsigned long recipe) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
  soxr_t s = soxr_create(kInputHz, kOutputHz, 1, nullptr, &io, &quality, nullptr);
  const Samples& in = OneSecond();
  int16_t block[2 * kChunkSamples];
  for (auto _ : state) {
    for (size_t pushed = 0; pushed < in.size();) {
      size_t taken = 0, got = 0;
      soxr_process(s, in.data() + pushed, std::min(kChunkSamples, in.size() - pushed), &taken,
                   block, 2 * kChunkSamples, &got);
      pushed += taken;
      benchmark::DoNotOptimize(block);
    }
  }
  soxr_delete(s);
  Report(state);
}
BENCHMARK_CAPTURE(BM_StreamSoxr, hq, SOXR_HQ);
BENCHMARK_CAPTURE(BM_StreamSoxr, 16_bit, SOXR_16_BITQ);

// Making a converter: our kernel is designed at start-up.
void BM_MakeOurs(benchmark::State& state) {
  auto r = std::make_unique<host::Resampler>();
  for (auto _ : state) {
    host::ResamplerInit(*r, opl::kOplRateHz, kOutputHz);
    benchmark::DoNotOptimize(r->kernel);
  }
}
BENCHMARK(BM_MakeOurs)->Unit(benchmark::kMillisecond);

void BM_MakeSoxr(benchmark::State& state) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  for (auto _ : state) {
    soxr_t s = soxr_create(kInputHz, kOutputHz, 1, nullptr, &io, &quality, nullptr);
    int16_t one = 0, out[4];
    size_t taken, got;
    soxr_process(s, &one, 1, &taken, out, 4, &got);  // soxr designs its filter on first use
    soxr_delete(s);
  }
}
BENCHMARK(BM_MakeSoxr)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PrintQuality();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
