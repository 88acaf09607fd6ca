// SPDX-License-Identifier: GPL-2.0-or-later
// PNG encoding with libpng, its errors turned into a false result.
#include "host/picture/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <new>

namespace host {
namespace {

constexpr int kMaxSidePixels = 1 << 14;  // far beyond any screen the recorder sees
constexpr int kRgbBytesPerPixel = 3;

// Gives libpng one row at a time; `scratch` holds a row of converted pixels.
using RowFn = const uint8_t* (*)(const void* pixels, int width, int y, uint8_t* scratch);

struct PngImage {
  int width;
  int height;
  int colour_type;         // PNG_COLOR_TYPE_PALETTE or PNG_COLOR_TYPE_RGB
  const uint8_t* palette;  // kPngPaletteBytes, for PNG_COLOR_TYPE_PALETTE
  const void* pixels;
  RowFn row;
};

void OnPngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bool stored = true;
  try {
    out->insert(out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    stored = false;
  }
  if (!stored) png_error(png, "out of memory");  // jumps, so not from inside the handler
}

void FlushNothing(png_structp) {}

const uint8_t* IndexedRow(const void* pixels, int width, int y, uint8_t*) {
  return static_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * width;
}

const uint8_t* RgbRow(const void* pixels, int width, int y, uint8_t* scratch) {
  const uint32_t* src = static_cast<const uint32_t*>(pixels) + static_cast<size_t>(y) * width;
  for (int x = 0; x < width; ++x) {
    scratch[x * 3 + 0] = static_cast<uint8_t>(src[x] >> 16);
    scratch[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
    scratch[x * 3 + 2] = static_cast<uint8_t>(src[x]);
  }
  return scratch;
}

// Holds no object with a destructor between setjmp and the end, so that
// libpng's longjmp on an error skips nothing.
bool Encode(const PngImage& image, int level, uint8_t* scratch, std::vector<uint8_t>* out) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendBytes, FlushNothing);
  png_set_compression_level(png, level);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, image.colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_color palette[kPngPaletteEntries];
  if (image.colour_type == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < kPngPaletteEntries; ++i) {
      palette[i].red = image.palette[i * 3 + 0];
      palette[i].green = image.palette[i * 3 + 1];
      palette[i].blue = image.palette[i * 3 + 2];
    }
    png_set_PLTE(png, info, palette, kPngPaletteEntries);
  }
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.row(image.pixels, image.width, y, scratch));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool SizeOk(int width, int height, int level) {
  return width > 0 && height > 0 && width <= kMaxSidePixels && height <= kMaxSidePixels &&
         level >= 0 && level <= kPngBestLevel;
}

}  // namespace

bool EncodeIndexedPng(const uint8_t* pixels, int width, int height, const uint8_t* palette,
                      int compression_level, std::vector<uint8_t>* out) {
  if (!SizeOk(width, height, compression_level) || !pixels || !palette) return false;
  out->clear();
  const PngImage image{width, height, PNG_COLOR_TYPE_PALETTE, palette, pixels, IndexedRow};
  return Encode(image, compression_level, nullptr, out);
}

bool EncodeRgbPng(const uint32_t* pixels, int width, int height, int compression_level,
                  std::vector<uint8_t>* out) {
  if (!SizeOk(width, height, compression_level) || !pixels) return false;
  out->clear();
  std::vector<uint8_t> scratch;
  try {
    scratch.resize(static_cast<size_t>(width) * kRgbBytesPerPixel);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const PngImage image{width, height, PNG_COLOR_TYPE_RGB, nullptr, pixels, RgbRow};
  return Encode(image, compression_level, scratch.data(), out);
}

}  // namespace host
