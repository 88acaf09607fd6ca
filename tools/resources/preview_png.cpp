// SPDX-License-Identifier: GPL-2.0-or-later
// PNG writing for the debug views and the desktop icon; block graphics drawn
// as shapes, the rest of the characters taken from a font.
#include "preview_png.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <map>

#include "end_screen.h"
#include "glyph_raster.h"

namespace art {
namespace {

constexpr int kCellWidthPx = 8;
constexpr int kCellHeightPx = 16;
constexpr int kCellBaselinePx = 12;
constexpr int kTextGlyphPx = 16;

struct RgbImage {
  int width;
  int height;
  std::vector<uint8_t> rgb;
  RgbImage(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w * h * 3), 0) {}
  void Set(int x, int y, std::array<uint8_t, 3> c) {
    size_t at = static_cast<size_t>((y * width + x) * 3);
    rgb[at] = c[0];
    rgb[at + 1] = c[1];
    rgb[at + 2] = c[2];
  }
};

// Rows of `channels` bytes a pixel: 3 RGB, 4 RGBA.
bool WritePng(const std::string& path, int width, int height, int channels,
              const std::vector<uint8_t>& pixels) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, pixels.data() + static_cast<size_t>(y * width * channels));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

bool WritePng(const std::string& path, const RgbImage& image) {
  return WritePng(path, image.width, image.height, 3, image.rgb);
}

uint8_t Dac8(int component) {
  return static_cast<uint8_t>(component * 255 / 63);
}

// The text mode's sixteen colours.
constexpr std::array<std::array<uint8_t, 3>, 16> kTextColours = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// Ink of a block-graphics cell at (x, y), or -1 when the byte is no block.
int BlockInk(uint8_t ch, int x, int y) {
  switch (ch) {
    case 0xDB:
      return 1;
    case 0xDC:
      return y >= kCellHeightPx / 2;
    case 0xDF:
      return y < kCellHeightPx / 2;
    case 0xDD:
      return x < kCellWidthPx / 2;
    case 0xDE:
      return x >= kCellWidthPx / 2;
    case 0xB0:
      return (x % 4 == 0) && (y % 2 == 0);
    case 0xB1:
      return (x + y) % 2 == 0;
    case 0xB2:
      return !((x % 4 == 2) && (y % 2 == 1));
    default:
      return -1;
  }
}

}  // namespace

bool WriteIconPng(const std::string& path, const ColumnImage& picture, const Palette& palette,
                  uint8_t background, int column, int row, int side, int scale) {
  const int width = side * scale;
  std::vector<uint8_t> rgba(static_cast<size_t>(width * width * 4), 0);
  for (int y = 0; y < width; ++y)
    for (int x = 0; x < width; ++x) {
      const int c = column + x / scale;
      const int r = row + y / scale;
      if (c < 0 || r < 0 || c >= kScreenColumns || r >= picture.rows) continue;
      const uint8_t index = picture.at(c, r);
      if (index == background) continue;
      const Rgb& colour = palette[index];
      uint8_t* pixel = &rgba[static_cast<size_t>((y * width + x) * 4)];
      pixel[0] = Dac8(colour.r);
      pixel[1] = Dac8(colour.g);
      pixel[2] = Dac8(colour.b);
      pixel[3] = 255;
    }
  return WritePng(path, width, width, 4, rgba);
}

bool WritePicturePng(const std::string& path, const ColumnImage& picture, const Palette& palette,
                     int scale) {
  RgbImage image(kScreenColumns * scale, picture.rows * scale);
  for (int c = 0; c < kScreenColumns; ++c)
    for (int r = 0; r < picture.rows; ++r) {
      const Rgb& colour = palette[picture.at(c, r)];
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          image.Set(c * scale + dx, r * scale + dy,
                    {Dac8(colour.r), Dac8(colour.g), Dac8(colour.b)});
    }
  return WritePng(path, image);
}

bool WriteTextScreenPng(const std::string& path, const std::vector<uint8_t>& cells, int rows,
                        const std::string& font_path) {
  RgbImage image(kTextColumns * kCellWidthPx, rows * kCellHeightPx);
  std::map<uint8_t, TextRaster> glyphs;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < kTextColumns; ++col) {
      size_t at = static_cast<size_t>((row * kTextColumns + col) * 2);
      uint8_t ch = cells[at];
      uint8_t attribute = cells[at + 1];
      auto fg = kTextColours[attribute & 0x0F];
      auto bg = kTextColours[(attribute >> 4) & 0x07];
      const TextRaster* glyph = nullptr;
      if (BlockInk(ch, 0, 0) < 0 && ch != ' ') {
        auto found = glyphs.find(ch);
        if (found == glyphs.end()) {
          TextRaster raster;
          std::string error;
          std::string text(1, static_cast<char>(CodePointFromCp437(ch)));
          if (!RasterizeLine(font_path, text, kTextGlyphPx, 0, Hinting::kCrisp, &raster, &error))
            return false;
          found = glyphs.emplace(ch, std::move(raster)).first;
        }
        glyph = &found->second;
      }
      for (int y = 0; y < kCellHeightPx; ++y)
        for (int x = 0; x < kCellWidthPx; ++x) {
          float ink = 0.0f;
          int block = BlockInk(ch, x, y);
          if (block >= 0) {
            ink = static_cast<float>(block);
          } else if (glyph) {
            int gx = x - (kCellWidthPx - glyph->ink.width) / 2;
            int gy = y - (kCellBaselinePx - glyph->baseline_row);
            ink = glyph->ink.Sample(gx, gy);
          }
          std::array<uint8_t, 3> c;
          for (int k = 0; k < 3; ++k)
            c[static_cast<size_t>(k)] = static_cast<uint8_t>(
                bg[static_cast<size_t>(k)] +
                ink * (fg[static_cast<size_t>(k)] - bg[static_cast<size_t>(k)]));
          image.Set(col * kCellWidthPx + x, row * kCellHeightPx + y, c);
        }
    }
  return WritePng(path, image);
}

}  // namespace art
