// SPDX-License-Identifier: GPL-2.0-or-later
// The PNG encoder, read back with libpng.
#include "host/picture/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <vector>

#include "png_reader.h"

namespace {

TEST(PngWriter, IndexedPictureReadsBackWithItsPalette) {
  constexpr int kWidth = 37, kHeight = 5;
  std::vector<uint8_t> pixels(kWidth * kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(255 - i * 3);
  std::vector<uint8_t> palette(host::kPngPaletteBytes);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 5 + 1);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(host::EncodeIndexedPng(pixels.data(), kWidth, kHeight, palette.data(), 1, &bytes));
  DecodedPng png;
  ASSERT_TRUE(DecodePng(bytes, &png));
  EXPECT_EQ(png.width, uint32_t{kWidth});
  EXPECT_EQ(png.height, uint32_t{kHeight});
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.palette, palette);
  EXPECT_EQ(png.pixels, pixels);
}

TEST(PngWriter, RgbPictureReadsBackInRedGreenBlueOrder) {
  const std::vector<uint32_t> pixels = {0x123456, 0xFF0000, 0x00FF00, 0x0000FF, 0xABCDEF, 0x000000};
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(host::EncodeRgbPng(pixels.data(), 3, 2, 9, &bytes));
  DecodedPng png;
  ASSERT_TRUE(DecodePng(bytes, &png));
  EXPECT_EQ(png.width, 3u);
  EXPECT_EQ(png.height, 2u);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_RGB);
  const std::vector<uint8_t> want = {0x12, 0x34, 0x56, 0xFF, 0,    0,    0, 0xFF, 0,
                                     0,    0,    0xFF, 0xAB, 0xCD, 0xEF, 0, 0,    0};
  EXPECT_EQ(png.pixels, want);
}

TEST(PngWriter, SamePictureGivesTheSameBytesWithNoTimeOrTextChunks) {
  std::vector<uint32_t> pixels(64 * 64);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u);
  std::vector<uint8_t> first, second;
  ASSERT_TRUE(host::EncodeRgbPng(pixels.data(), 64, 64, 1, &first));
  ASSERT_TRUE(host::EncodeRgbPng(pixels.data(), 64, 64, 1, &second));
  EXPECT_EQ(first, second);
  DecodedPng png;
  ASSERT_TRUE(DecodePng(first, &png));
  const std::vector<std::string> want = {"IHDR", "IDAT", "IEND"};
  std::vector<std::string> kinds = png.chunks;
  kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
  EXPECT_EQ(kinds, want);
}

TEST(PngWriter, RefusesSizesAndLevelsItCannotEncode) {
  const std::vector<uint8_t> pixels(16);
  const std::vector<uint8_t> palette(host::kPngPaletteBytes);
  struct Case {
    int width, height, level;
  };
  for (const Case& c : {Case{0, 4, 1}, Case{4, 0, 1}, Case{-4, 4, 1}, Case{4, 4, -1},
                        Case{4, 4, 10}, Case{1 << 20, 1, 1}}) {
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(
        host::EncodeIndexedPng(pixels.data(), c.width, c.height, palette.data(), c.level, &bytes))
        << c.width << "x" << c.height << " level " << c.level;
  }
}

}  // namespace
