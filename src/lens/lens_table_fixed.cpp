// SPDX-License-Identifier: GPL-2.0-or-later
// The lens table without a coprocessor, in 32-bit integers with 64-bit
// products (IMUL), which a 386 or a 486SX does in its registers. The sines
// and cosines of the 90 sample angles are 30-bit fixed point (Q30), stepped
// from pi by a rotation (within 2.1·10⁻⁸ of the true ones); each sample is
// then two products rounded from their high half. The errors stay below 10⁻⁶,
// far inside the 1.3·10⁻⁵ by which the table's samples miss a rounding
// boundary: the table is the one from doubles, cell for cell. A 16-bit
// fraction is too coarse (a cell differs).
#include <cstdint>
#include <numbers>

#include "lens/lens_geometry.h"
#include "lens/lens_table.h"

namespace lens {
namespace {

constexpr int kAngleFraction = 30;   // sine and cosine in Q30: |value| <= 2^30
constexpr int kRadiusFraction = 26;  // radii in Q26: 30 · 2^26 < 2^31

// The angles as the doubles' loop steps through them: pi, pi - 0.035, ...,
// while above 0, each step rounded as the loop rounds it.
constexpr int CountAngles() {
  int count = 0;
  for (double angle = std::numbers::pi; angle > 0; angle -= kAngleStep) ++count;
  return count;
}
constexpr int kAngles = CountAngles();
static_assert(kAngles == 90);

// Taylor series at compile time, for the step only.
constexpr double SeriesSine(double x) {
  double term = x, sum = x;
  for (int n = 1; n < 12; ++n) {
    term *= -x * x / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}
constexpr double SeriesCosine(double x) {
  double term = 1, sum = 1;
  for (int n = 1; n < 12; ++n) {
    term *= -x * x / ((2 * n - 1) * (2 * n));
    sum += term;
  }
  return sum;
}

// To Q`fraction`, halves away from zero.
constexpr int32_t ToFixed(double v, int fraction) {
  const double scaled = v * static_cast<double>(int64_t{1} << fraction);
  return static_cast<int32_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

// The step's rotation in Q31, one bit finer than the angles' values.
constexpr int kStepFraction = 31;
constexpr int32_t kStepCosine = ToFixed(SeriesCosine(kAngleStep), kStepFraction);
constexpr int32_t kStepSine = ToFixed(SeriesSine(kAngleStep), kStepFraction);

constexpr int32_t kAcrossFixed = ToFixed(kRadiusAcross, kRadiusFraction);
constexpr int32_t kUpDownFixed = ToFixed(kRadiusUpDown, kRadiusFraction);
constexpr int32_t kDepthFixed = ToFixed(kRadiusDepth, kRadiusFraction);

// The 386's IMUL: a 64-bit product of two 32-bit factors.
int64_t Product(int32_t a, int32_t b) {
  return static_cast<int64_t>(a) * b;
}

// A radius (Q26) times a sine or cosine (Q30), in Q26, to the nearest.
int32_t ScaledRadius(int32_t radius, int32_t sine) {
  return static_cast<int32_t>((Product(radius, sine) + (int64_t{1} << (kAngleFraction - 1))) >>
                              kAngleFraction);
}

// A product of a Q26 and a Q30 factor to the nearest integer, halves away
// from zero as the doubles round. Only its high half (EDX, Q24) is looked
// at: the 32 bits below it are 6·10⁻⁸ at most.
int RoundProduct(int64_t product) {
  constexpr int kHighFraction = kRadiusFraction + kAngleFraction - 32;
  const auto high = static_cast<int32_t>(product >> 32);
  const uint32_t magnitude =
      high < 0 ? 0u - static_cast<uint32_t>(high) : static_cast<uint32_t>(high);
  const auto rounded = static_cast<int>((magnitude + (1u << (kHighFraction - 1))) >> kHighFraction);
  return high < 0 ? -rounded : rounded;
}

struct Angles {
  int32_t sine[kAngles];
  int32_t cosine[kAngles];
};

// From pi down, each angle the one before rotated back by the step: Q30
// times Q31 in 64 bits, back to Q30 to the nearest.
void StepThroughAngles(Angles& angles) {
  int32_t cosine = -(int32_t{1} << kAngleFraction);
  int32_t sine = 0;
  for (int k = 0; k < kAngles; ++k) {
    angles.cosine[k] = cosine;
    angles.sine[k] = sine;
    const int64_t next_cosine = Product(cosine, kStepCosine) + Product(sine, kStepSine);
    const int64_t next_sine = Product(sine, kStepCosine) - Product(cosine, kStepSine);
    constexpr int64_t kHalf = int64_t{1} << (kStepFraction - 1);
    cosine = static_cast<int32_t>((next_cosine + kHalf) >> kStepFraction);
    sine = static_cast<int32_t>((next_sine + kHalf) >> kStepFraction);
  }
}

}  // namespace

void LensTableInFixedPoint(LensTable& table) {
  table.fill(0);
  Angles angles;
  StepThroughAngles(angles);
  // The row of each theta, the same for every phi.
  int row[kAngles];
  for (int j = 0; j < kAngles; ++j)
    row[j] = RoundProduct(Product(kUpDownFixed, angles.cosine[j])) + kCentre;
  for (int i = 0; i < kAngles; ++i) {
    const int32_t across = ScaledRadius(kAcrossFixed, angles.cosine[i]);
    const int32_t depth = ScaledRadius(kDepthFixed, angles.sine[i]);
    for (int j = 0; j < kAngles; ++j) {
      const int32_t sin_theta = angles.sine[j];
      const int a = RoundProduct(Product(across, sin_theta)) + kCentre;
      const int l = RoundProduct(Product(depth, sin_theta));
      const int t = (kCentre - l) / 2;
      // a reaches 60 for 42 samples at the rim; those fall outside the square.
      if (a < kLensSize) table[a * kLensSize + row[j]] = static_cast<uint8_t>(t);
    }
  }
}

}  // namespace lens
