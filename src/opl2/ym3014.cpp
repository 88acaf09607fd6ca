// SPDX-License-Identifier: GPL-2.0-or-later
// The YM3014B's floating-point format: mantissa -512..511, shifts 0..6.
#include "opl2/ym3014.h"

namespace opl {
namespace {

constexpr int kMantissaMax = 511;
constexpr int kMantissaMin = -512;
constexpr int kMaxShift = 6;  // exponent 7: 10 bits of mantissa reach 16

}  // namespace

int16_t Ym3014Output(int16_t sample) {
  int shift = 0;
  while (shift < kMaxShift &&
         ((sample >> shift) > kMantissaMax || (sample >> shift) < kMantissaMin)) {
    ++shift;
  }
  if (shift == 0) return sample;
  const int kept = (sample >> shift) << shift;
  return static_cast<int16_t>(kept + (1 << (shift - 1)));
}

void Ym3014Quantise(int16_t* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) samples[i] = Ym3014Output(samples[i]);
}

}  // namespace opl
