// SPDX-License-Identifier: GPL-2.0-or-later
// Reads a PNG from memory back with libpng, for checking what the recorder wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedPng {
  uint32_t width = 0;
  uint32_t height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  std::vector<uint8_t> palette;  // 3 bytes an entry, as stored
  std::vector<uint8_t> pixels;   // rows as stored, no transforms
  std::vector<std::string> chunks;
};

// False if libpng rejects the bytes.
bool DecodePng(const std::vector<uint8_t>& bytes, DecodedPng* out);
