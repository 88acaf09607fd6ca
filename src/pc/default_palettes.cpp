// SPDX-License-Identifier: GPL-2.0-or-later
// The video BIOS's standard DAC contents for modes 13h and 03h.
#include "pc/default_palettes.h"

namespace pc {
namespace {

constexpr uint8_t kEgaColours[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F}};

constexpr uint8_t kGreys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};

// The five component levels of each hue circle, by intensity then saturation.
constexpr uint8_t kHueLevels[9][5] = {
    {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10}};

// Walk round the circle: blue, magenta, red, yellow, green, cyan, back to blue.
constexpr uint8_t kHueWalk[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};

}  // namespace

DacPalette DefaultPalette13h() {
  DacPalette dac{};
  size_t at = 0;
  for (const auto& rgb : kEgaColours)
    for (uint8_t c : rgb) dac[at++] = c;
  for (uint8_t grey : kGreys)
    for (int i = 0; i < 3; ++i) dac[at++] = grey;
  for (const auto& levels : kHueLevels)
    for (const auto& step : kHueWalk)
      for (uint8_t level_index : step) dac[at++] = levels[level_index];
  return dac;  // entries 248-255 stay black
}

DacPalette DefaultPalette03h() {
  DacPalette dac{};
  constexpr uint8_t kPrimary = 0x2A, kSecondary = 0x15;
  for (int i = 0; i < 64; ++i) {
    auto level = [i](int primary_bit, int secondary_bit) {
      return static_cast<uint8_t>(((i >> primary_bit) & 1) * kPrimary +
                                  ((i >> secondary_bit) & 1) * kSecondary);
    };
    dac[i * 3 + 0] = level(2, 5);
    dac[i * 3 + 1] = level(1, 4);
    dac[i * 3 + 2] = level(0, 3);
  }
  return dac;
}

}  // namespace pc
