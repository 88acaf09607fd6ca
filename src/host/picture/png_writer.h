// SPDX-License-Identifier: GPL-2.0-or-later
// PNG encoding into memory, for the frame recorder: 8-bit indexed pictures
// with a 256-entry palette, and 24-bit RGB pictures. The bytes depend only on
// the picture and the compression level (no time or text chunks).
#pragma once

#include <cstdint>
#include <vector>

namespace host {

inline constexpr int kPngPaletteEntries = 256;
inline constexpr int kPngPaletteBytes = kPngPaletteEntries * 3;
inline constexpr int kPngFastestLevel = 1;  // zlib levels 0 (stored) to 9
inline constexpr int kPngBestLevel = 9;

// pixels: width·height palette indices, row-major; palette: 256 entries of
// 8-bit red, green, blue. On success *out holds the whole file; on failure
// (a bad size or libpng out of memory) the result is false and *out is
// unspecified.
bool EncodeIndexedPng(const uint8_t* pixels, int width, int height, const uint8_t* palette,
                      int compression_level, std::vector<uint8_t>* out);

// pixels: width·height colours as 0x00RRGGBB, row-major; otherwise as above.
bool EncodeRgbPng(const uint32_t* pixels, int width, int height, int compression_level,
                  std::vector<uint8_t>* out);

}  // namespace host
