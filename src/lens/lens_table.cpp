// SPDX-License-Identifier: GPL-2.0-or-later
// BuildLensTable: the only floating-point work of the lens. IEEE doubles give
// exactly the table the scene was designed with; the loop order matters,
// since many samples fall on one cell. Sine and cosine are the compiler's
// built-ins: the C library's on a host, the x87's on DOS (no sample lies
// near enough to a rounding boundary for the two to differ in the table).
#include "lens/lens_table.h"

#include <numbers>

#include "lens/lens_geometry.h"
#include "pc/contract/machine.h"

namespace lens {

namespace {

LensTable g_lens_table{};

// To the nearest integer, halves away from zero. The truncation and the
// fraction are both exact for the table's small values.
int Round(double v) {
  int whole = static_cast<int>(v);
  const double fraction = v - whole;
  if (fraction >= 0.5) ++whole;
  if (fraction <= -0.5) --whole;
  return whole;
}

}  // namespace

// Kept out of line: the build of VITREOUS.EXE allows x87 instructions in
// this function only (besides the start-up's probe and the sine's).
[[gnu::noinline]] void LensTableFromDoubles(LensTable& table) {
  table.fill(0);
  for (double phi = std::numbers::pi; phi > 0; phi -= kAngleStep) {
    for (double theta = std::numbers::pi; theta > 0; theta -= kAngleStep) {
      const int a = Round(kRadiusAcross * __builtin_cos(phi) * __builtin_sin(theta)) + kCentre;
      const int b = Round(kRadiusUpDown * __builtin_cos(theta)) + kCentre;
      const int l = Round(kRadiusDepth * __builtin_sin(phi) * __builtin_sin(theta));
      const int t = (kCentre - l) / 2;
      // a reaches 60 for 42 samples at the rim; those fall outside the square.
      if (a < kLensSize) table[a * kLensSize + b] = static_cast<uint8_t>(t);
    }
  }
}

void BuildLensTable() {
  if (pc::HasCoprocessor())
    LensTableFromDoubles(g_lens_table);
  else
    LensTableInFixedPoint(g_lens_table);
}

const LensTable& GetLensTable() {
  return g_lens_table;
}

}  // namespace lens
