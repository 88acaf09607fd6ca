// SPDX-License-Identifier: GPL-2.0-or-later
// The C library's sine and cosine reduce an angle of 2^20·π/2 or more with a
// table of 2/π's digits that is a good part of the page's size. The page
// never takes the sine or cosine of such an angle (its lens table and its
// resampler's kernel stay within a few turns), so this takes the place of
// that reduction and stops the program if one ever came.
extern "C" int __rem_pio2_large(double*, double*, int, int, int) {
  __builtin_trap();
}
