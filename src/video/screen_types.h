// SPDX-License-Identifier: GPL-2.0-or-later
// The picture types that the drawing operations take.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace video {

// 320×200 colour indices, row-major (offset y·320 + x): mode 13h's layout.
struct FrameBuffer {
  uint8_t pixels[64'000];
};
static_assert(sizeof(FrameBuffer) == 64'000);

inline constexpr int kScreenColumns = 320;
inline constexpr int kScreenRows = 200;

// 256 entries of red, green, blue, each 0-63.
using Palette = std::array<uint8_t, 768>;
static_assert(sizeof(Palette) == 768);

// A picture stored column by column: pixel (c, r) is byte c·Height + r.
// Colour 0 is transparent when drawn; column 319 is never drawn.
inline constexpr int kColumnImageColumns = 320;
template <int Height>
struct ColumnImage {
  static constexpr int kHeight = Height;
  uint8_t bytes[kColumnImageColumns * Height];
};
using TitleColumnImage = ColumnImage<60>;
using StripColumnImage = ColumnImage<20>;
static_assert(sizeof(TitleColumnImage) == 19'200);
static_assert(sizeof(StripColumnImage) == 6'400);

// A text screen to slide in: rows of 80 cells, each a character (code page
// 437) and an attribute; 24 rows shown, stored with 10 more blank cells that
// are never shown.
inline constexpr int kTextScreenImageRows = 24;
inline constexpr int kTextScreenImageColumns = 80;
inline constexpr size_t kTextScreenImageBytes = 3'860;
using TextScreenImage = uint8_t[kTextScreenImageBytes];
static_assert(kTextScreenImageBytes >= kTextScreenImageRows * kTextScreenImageColumns * 2);

}  // namespace video
