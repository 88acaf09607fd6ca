// SPDX-License-Identifier: GPL-2.0-or-later
// The shapes the resource tool works in: column-stored pictures, 0-63 colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace art {

inline constexpr int kScreenColumns = 320;
inline constexpr int kTitleRows = 60;
inline constexpr int kStripRows = 20;
inline constexpr int kDacComponentMax = 63;
inline constexpr int kPaletteEntries = 256;

// A picture stored column by column, as the program's PIX files are:
// pixel (column c, row r) is byte c * rows + r.
struct ColumnImage {
  int rows = 0;
  std::vector<uint8_t> pixels;

  explicit ColumnImage(int row_count)
      : rows(row_count), pixels(static_cast<size_t>(kScreenColumns * row_count), 0) {}
  uint8_t& at(int column, int row) { return pixels[static_cast<size_t>(column * rows + row)]; }
  uint8_t at(int column, int row) const { return pixels[static_cast<size_t>(column * rows + row)]; }
};

// One DAC colour, components 0-63.
struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

using Palette = std::array<Rgb, kPaletteEntries>;

// A coverage map from the font rasterizer: 0 (empty) to 1 (fully inside).
struct Coverage {
  int width = 0;
  int height = 0;
  std::vector<float> values;

  Coverage(int w, int h) : width(w), height(h), values(static_cast<size_t>(w * h), 0.0f) {}
  // Zero outside the map, so shifted and neighbouring reads need no checks.
  float Sample(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
    return values[static_cast<size_t>(y * width + x)];
  }
  float& at(int x, int y) { return values[static_cast<size_t>(y * width + x)]; }
};

}  // namespace art
