// SPDX-License-Identifier: GPL-2.0-or-later
// The tests' PNG reader.
#include "png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

struct Source {
  const std::vector<uint8_t>* bytes;
  size_t at;
};

void ReadBytes(png_structp png, png_bytep data, size_t length) {
  auto* src = static_cast<Source*>(png_get_io_ptr(png));
  if (src->at + length > src->bytes->size()) png_error(png, "truncated");
  std::memcpy(data, src->bytes->data() + src->at, length);
  src->at += length;
}

}  // namespace

bool DecodePng(const std::vector<uint8_t>& bytes, DecodedPng* out) {
  // Chunk names, walked by hand: libpng does not list them.
  for (size_t at = 8; at + 8 <= bytes.size();) {
    const uint32_t length = uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
                            uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    out->chunks.emplace_back(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    at += 12 + static_cast<size_t>(length);
  }
  Source src{&bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &src, ReadBytes);
  png_read_info(png, info);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  out->bit_depth = png_get_bit_depth(png, info);
  out->colour_type = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) & PNG_INFO_PLTE) {
    for (int i = 0; i < entries; ++i) {
      out->palette.insert(out->palette.end(), {palette[i].red, palette[i].green, palette[i].blue});
    }
  }
  const size_t row_bytes = png_get_rowbytes(png, info);
  out->pixels.resize(row_bytes * out->height);
  for (uint32_t y = 0; y < out->height; ++y)
    png_read_row(png, &out->pixels[y * row_bytes], nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}
