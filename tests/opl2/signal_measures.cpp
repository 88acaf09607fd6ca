// SPDX-License-Identifier: GPL-2.0-or-later
// Plain, slow versions of the measurements; clarity over speed.
#include "signal_measures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace measure {

double ZeroCrossingHz(const std::vector<int16_t>& x, size_t begin, size_t end, double rate_hz) {
  double first = -1.0;
  double last = -1.0;
  int crossings = 0;
  for (size_t i = begin + 1; i < end; ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      const double t = (i - 1) + static_cast<double>(-x[i - 1]) / (x[i] - x[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * rate_hz / (last - first);
}

double RmsDb(const std::vector<int16_t>& x, size_t begin, size_t end) {
  double sum = 0.0;
  for (size_t i = begin; i < end; ++i) sum += static_cast<double>(x[i]) * x[i];
  if (sum == 0.0) return -999.0;
  return 10.0 * std::log10(sum / (end - begin));
}

double ToneDb(const std::vector<int16_t>& x, size_t begin, size_t end, double hz, double rate_hz) {
  const double pi = std::acos(-1.0);
  const size_t n = end - begin;
  double re = 0.0;
  double im = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2.0 * pi * i / n);
    const double angle = 2.0 * pi * hz * i / rate_hz;
    re += x[begin + i] * window * std::cos(angle);
    im += x[begin + i] * window * std::sin(angle);
  }
  // A Hann-windowed sine of amplitude A sums to A*n/4 in magnitude.
  const double amplitude = std::sqrt(re * re + im * im) * 4.0 / n;
  return 20.0 * std::log10(amplitude + 1e-12);
}

int Peak(const std::vector<int16_t>& x, size_t begin, size_t end) {
  int peak = 0;
  for (size_t i = begin; i < end; ++i) peak = std::max(peak, std::abs(static_cast<int>(x[i])));
  return peak;
}

}  // namespace measure
