// The windowed-sinc resampler: kernel design and the streaming convolution.
#include "host/core/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {
namespace {

constexpr int kMinRateHz = 4'000;
constexpr int kMaxRateHz = 384'000;
constexpr double kKaiserBeta = 9.0;  // about 90 dB of stopband rejection
constexpr double kPi = 3.14159265358979323846;

// Modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 50; ++k) {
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

void BuildKernel(Resampler& r) {
  const double nyquist = 0.5 * std::min(r.input_rate_hz, r.output_rate_hz) / r.input_rate_hz;
  const double cutoff = nyquist - 0.5 * TransitionWidth();
  const double half_width = kResamplerTaps / 2.0;
  const double window_norm = BesselI0(kKaiserBeta);
  for (int phase = 0; phase <= kResamplerPhases; ++phase) {
    double sum = 0.0;
    double taps[kResamplerTaps];
    for (int j = 0; j < kResamplerTaps; ++j) {
      // Distance from the output instant to input sample j of the window.
      const double x = (j - (half_width - 1.0)) - static_cast<double>(phase) / kResamplerPhases;
      const double t = x / half_width;
      const double window =
          t * t < 1.0 ? BesselI0(kKaiserBeta * std::sqrt(1.0 - t * t)) / window_norm : 0.0;
      const double arg = 2.0 * kPi * cutoff * x;
      const double sinc = x == 0.0 ? 1.0 : std::sin(arg) / arg;
      taps[j] = 2.0 * cutoff * sinc * window;
      sum += taps[j];
    }
    // Unit gain at DC at every position, so a steady level never ripples.
    for (int j = 0; j < kResamplerTaps; ++j) r.kernel[phase][j] = static_cast<float>(taps[j] / sum);
  }
}

}  // namespace

bool ResamplerInit(Resampler& r, int input_rate_hz, int output_rate_hz) {
  if (input_rate_hz < kMinRateHz || input_rate_hz > kMaxRateHz || output_rate_hz < kMinRateHz ||
      output_rate_hz > kMaxRateHz) {
    r.input_rate_hz = 0;
    return false;
  }
  r.input_rate_hz = static_cast<uint32_t>(input_rate_hz);
  r.output_rate_hz = static_cast<uint32_t>(output_rate_hz);
  BuildKernel(r);
  // Silence before the first sample, so the first output sits on input 0.
  r.buffered = kResamplerTaps / 2 - 1;
  std::fill_n(r.input, r.buffered, int16_t{0});
  r.next_first_tap = 0;
  r.time_remainder = 0;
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
  while (written < count && r.next_first_tap + kResamplerTaps <= r.buffered) {
    // Position between two tabulated kernels, exact in 64 bits.
    const uint64_t scaled = static_cast<uint64_t>(r.time_remainder) * kResamplerPhases;
    const uint32_t phase = static_cast<uint32_t>(scaled / r.output_rate_hz);
    const float blend =
        static_cast<float>(scaled % r.output_rate_hz) / static_cast<float>(r.output_rate_hz);
    const int16_t* x = r.input + r.next_first_tap;
    const float* k0 = r.kernel[phase];
    const float* k1 = r.kernel[phase + 1];
    float y0 = 0.0f;
    float y1 = 0.0f;
    for (int j = 0; j < kResamplerTaps; ++j) {
      y0 += x[j] * k0[j];
      y1 += x[j] * k1[j];
    }
    const float y = y0 + (y1 - y0) * blend;
    out[written++] = static_cast<int16_t>(std::clamp(std::lround(y), -32768L, 32767L));

    const uint64_t advanced = static_cast<uint64_t>(r.time_remainder) + r.input_rate_hz;
    r.next_first_tap += advanced / r.output_rate_hz;
    r.time_remainder = static_cast<uint32_t>(advanced % r.output_rate_hz);
  }
  // Keep only the input still needed, at the front.
  const size_t consumed = std::min(r.next_first_tap, r.buffered);
  std::memmove(r.input, r.input + consumed, (r.buffered - consumed) * sizeof(int16_t));
  r.buffered -= consumed;
  r.next_first_tap -= consumed;
  return written;
}

}  // namespace host
