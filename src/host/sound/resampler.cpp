// SPDX-License-Identifier: GPL-2.0-or-later
// The windowed-sinc resampler: kernel design and the streaming convolution.
#include "host/sound/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {
namespace {

constexpr double kKaiserBeta = 13.5;  // about 131 dB of stopband rejection
constexpr double kPi = 3.14159265358979323846;

// Modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 80; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

// Width of the Kaiser window's transition band, as a fraction of the input
// rate: Kaiser's estimate from the stopband depth and the length.
double TransitionWidth() {
  const double stopband_db = kKaiserBeta / 0.1102 + 8.7;
  return (stopband_db - 8.0) / (2.285 * 2.0 * kPi * (kResamplerTaps - 1));
}

// The kernel for an output `position` (0..1) of an input sample past the
// first tap's centre, normalised to unit gain at DC so that a steady level
// never ripples.
void KernelAt(double cutoff, double position, double* taps) {
  const double half_width = kResamplerTaps / 2.0;
  const double window_norm = BesselI0(kKaiserBeta);
  double sum = 0.0;
  for (int j = 0; j < kResamplerTaps; ++j) {
    // Distance from the output instant to input sample j of the window.
    const double x = (j - (half_width - 1.0)) - position;
    const double t = x / half_width;
    const double window =
        t * t < 1.0 ? BesselI0(kKaiserBeta * std::sqrt(1.0 - t * t)) / window_norm : 0.0;
    const double arg = 2.0 * kPi * cutoff * x;
    const double sinc = x == 0.0 ? 1.0 : std::sin(arg) / arg;
    taps[j] = 2.0 * cutoff * sinc * window;
    sum += taps[j];
  }
  for (int j = 0; j < kResamplerTaps; ++j) taps[j] /= sum;
}

// Each tabulated position with the parabola through it, the point halfway to
// the next and the next.
void BuildKernel(Resampler& r) {
  const double nyquist = 0.5 * std::min(r.input_rate_hz, r.output_rate_hz) / r.input_rate_hz;
  const double cutoff = nyquist - 0.5 * TransitionWidth();
  double at[kResamplerTaps];
  double halfway[kResamplerTaps];
  double next[kResamplerTaps];
  KernelAt(cutoff, 0.0, next);
  for (int phase = 0; phase < kResamplerPhases; ++phase) {
    std::copy_n(next, kResamplerTaps, at);
    KernelAt(cutoff, (phase + 0.5) / kResamplerPhases, halfway);
    KernelAt(cutoff, (phase + 1.0) / kResamplerPhases, next);
    ResamplerKernelPhase& k = r.kernel[phase];
    for (int j = 0; j < kResamplerTaps; ++j) {
      const double curvature = 2.0 * (next[j] - 2.0 * halfway[j] + at[j]);
      k.value[j] = static_cast<float>(at[j]);
      k.slope[j] = static_cast<float>(next[j] - at[j] - curvature);
      k.curvature[j] = static_cast<float>(curvature);
    }
  }
}

// Eight lanes of floats: plain vector arithmetic the compiler maps to the
// processor's SIMD registers (or to scalars where it has none). Every build
// adds in the same order, so the output does not depend on the processor.
typedef float Float8 __attribute__((vector_size(32)));

// The three weighed sums of one output, then the parabola at `blend`. On
// x86-64 a second copy for AVX2 is picked at load time where the processor
// has it; everything it calls is inside it, so that no vector crosses a call.
// (Not under ThreadSanitizer: the picking runs before the sanitizer has
// started, and its instrumented code crashes there.)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
float Convolve(const float* x, const ResamplerKernelPhase& k, float blend) {
  // Two sums of each kind, so that the additions do not wait on each other.
  Float8 value_a = {}, value_b = {}, slope_a = {}, slope_b = {}, curve_a = {}, curve_b = {};
  for (int j = 0; j < kResamplerTaps; j += 16) {
    Float8 xa, xb, t;
    std::memcpy(&xa, x + j, sizeof xa);
    std::memcpy(&xb, x + j + 8, sizeof xb);
    std::memcpy(&t, k.value + j, sizeof t);
    value_a += xa * t;
    std::memcpy(&t, k.value + j + 8, sizeof t);
    value_b += xb * t;
    std::memcpy(&t, k.slope + j, sizeof t);
    slope_a += xa * t;
    std::memcpy(&t, k.slope + j + 8, sizeof t);
    slope_b += xb * t;
    std::memcpy(&t, k.curvature + j, sizeof t);
    curve_a += xa * t;
    std::memcpy(&t, k.curvature + j + 8, sizeof t);
    curve_b += xb * t;
  }
  const Float8 v = value_a + value_b;
  const Float8 s = slope_a + slope_b;
  const Float8 c = curve_a + curve_b;
  float sums[3] = {0.0f, 0.0f, 0.0f};
  for (int lane = 0; lane < 8; ++lane) {
    sums[0] += v[lane];
    sums[1] += s[lane];
    sums[2] += c[lane];
  }
  return sums[0] + blend * (sums[1] + blend * sums[2]);
}

}  // namespace

bool ResamplerInit(Resampler& r, int input_rate_hz, int output_rate_hz) {
  if (!ResamplerServes(input_rate_hz) || !ResamplerServes(output_rate_hz)) {
    r.input_rate_hz = 0;
    return false;
  }
  r.input_rate_hz = static_cast<uint32_t>(input_rate_hz);
  r.output_rate_hz = static_cast<uint32_t>(output_rate_hz);
  BuildKernel(r);
  // Silence before the first sample, so the first output sits on input 0.
  r.buffered = kResamplerTaps / 2 - 1;
  std::fill_n(r.input, r.buffered, 0.0f);
  r.next_first_tap = 0;
  r.time_remainder = 0;
  return true;
}

bool ResamplerSetOutputRate(Resampler& r, int output_rate_hz) {
  if (r.input_rate_hz == 0 || !ResamplerServes(output_rate_hz)) return false;
  const auto rate = static_cast<uint32_t>(output_rate_hz);
  if (rate == r.output_rate_hz) return true;
  // The next output's position past its first tap stays where it is.
  r.time_remainder =
      static_cast<uint32_t>(static_cast<uint64_t>(r.time_remainder) * rate / r.output_rate_hz);
  r.output_rate_hz = rate;
  return true;
}

size_t ResamplerPush(Resampler& r, const int16_t* in, size_t count) {
  if (r.input_rate_hz == 0) return 0;
  const size_t taken = std::min(count, kResamplerBufferSamples - r.buffered);
  std::copy_n(in, taken, r.input + r.buffered);
  r.buffered += taken;
  return taken;
}

size_t ResamplerPull(Resampler& r, int16_t* out, size_t count) {
  if (r.input_rate_hz == 0) return 0;
  size_t written = 0;
  // Each output moves on by whole + fraction / output_rate_hz input samples.
  const uint32_t whole = r.input_rate_hz / r.output_rate_hz;
  const uint32_t fraction = r.input_rate_hz % r.output_rate_hz;
  const double phases_per_remainder = static_cast<double>(kResamplerPhases) / r.output_rate_hz;
  while (written < count && r.next_first_tap + kResamplerTaps <= r.buffered) {
    // Position between two tabulated kernels.
    const double position = r.time_remainder * phases_per_remainder;
    const int phase = static_cast<int>(position);
    const float blend = static_cast<float>(position - phase);
    const float y = Convolve(r.input + r.next_first_tap, r.kernel[phase], blend);
    // Spelt out: at -Oz (the page) std::clamp stays a call per sample.
    const long rounded = std::lround(y);
    out[written++] = static_cast<int16_t>(rounded < -32768  ? -32768
                                          : rounded > 32767 ? 32767
                                                            : rounded);

    r.next_first_tap += whole;
    r.time_remainder += fraction;
    if (r.time_remainder >= r.output_rate_hz) {
      r.time_remainder -= r.output_rate_hz;
      ++r.next_first_tap;
    }
  }
  // Keep only the input still needed, at the front.
  const size_t consumed = std::min(r.next_first_tap, r.buffered);
  std::memmove(r.input, r.input + consumed, (r.buffered - consumed) * sizeof(float));
  r.buffered -= consumed;
  r.next_first_tap -= consumed;
  return written;
}

}  // namespace host
