// SPDX-License-Identifier: GPL-2.0-or-later
// make_font UNIFONT_HEX OUT_CPP: writes a C++ source defining
// host::kCp437Glyphs, the 256 glyphs of code page 437 in 8×16 cells, taken
// from a unifont .hex file ("CODEPOINT:HEXBITS" lines, 32 hex digits for an
// 8-pixel-wide glyph, 64 for a 16-pixel-wide one).
//
// Characters 00h and 20h are blank, as on the VGA. A code point the file lacks
// or a malformed line ends the tool with exit code 1 and no output file.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cp437/cp437.h"
#include "host/picture/cp437_font.h"

namespace {

constexpr int kNarrowHexDigits = host::kGlyphHeightRows * 2;  // 8 pixels a row
constexpr int kWideHexDigits = host::kGlyphHeightRows * 4;    // 16 pixels a row
constexpr uint8_t kNulChar = 0x00;
constexpr uint8_t kSpaceChar = 0x20;

struct Glyph {
  uint8_t rows[host::kGlyphHeightRows] = {};
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool ParseHex(const std::string& s, uint32_t* value) {
  if (s.empty() || s.size() > 6) return false;
  uint32_t v = 0;
  for (char c : s) {
    int d = HexValue(c);
    if (d < 0) return false;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  *value = v;
  return true;
}

// A 16-pixel row is folded into 8 by letting each pair of pixels light the
// one they become, so nothing drawn is lost.
uint8_t FoldWideRow(uint16_t row) {
  uint8_t out = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (row & (0x3u << (bit * 2))) out |= static_cast<uint8_t>(1u << bit);
  }
  return out;
}

bool ParseGlyph(const std::string& bits, uint32_t code_point, Glyph* glyph) {
  const bool wide = bits.size() == kWideHexDigits;
  if (!wide && bits.size() != kNarrowHexDigits) return false;
  const int digits_per_row = wide ? 4 : 2;
  for (int row = 0; row < host::kGlyphHeightRows; ++row) {
    uint32_t v = 0;
    for (int i = 0; i < digits_per_row; ++i) {
      int d = HexValue(bits[row * digits_per_row + i]);
      if (d < 0) return false;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    glyph->rows[row] = wide ? FoldWideRow(static_cast<uint16_t>(v)) : static_cast<uint8_t>(v);
  }
  if (wide) {
    std::fprintf(stderr, "make_font: U+%04X is 16 pixels wide in unifont; folded to 8\n",
                 code_point);
  }
  return true;
}

// Reads only the glyphs of the code points wanted.
bool ReadUnifont(const char* path, const std::set<uint32_t>& wanted,
                 std::map<uint32_t, Glyph>* found) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "make_font: cannot open %s\n", path);
    return false;
  }
  std::string line;
  long line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t colon = line.find(':');
    uint32_t code_point = 0;
    if (colon == std::string::npos || !ParseHex(line.substr(0, colon), &code_point)) {
      std::fprintf(stderr, "make_font: %s:%ld: not a unifont line\n", path, line_number);
      return false;
    }
    if (!wanted.count(code_point)) continue;
    Glyph glyph;
    if (!ParseGlyph(line.substr(colon + 1), code_point, &glyph)) {
      std::fprintf(stderr, "make_font: %s:%ld: bad glyph bits for U+%04X\n", path, line_number,
                   code_point);
      return false;
    }
    (*found)[code_point] = glyph;
  }
  if (in.bad()) {
    std::fprintf(stderr, "make_font: read error on %s\n", path);
    return false;
  }
  return true;
}

std::string FontSource(const std::vector<Glyph>& glyphs) {
  std::string out =
      "// Made by tools/font/make_font from Debian's unifont; do not edit.\n"
      "#include \"host/picture/cp437_font.h\"\n\n"
      "namespace host {\n\n"
      "const uint8_t kCp437Glyphs[cp437::kCp437CharCount][kGlyphHeightRows] = {\n";
  char buf[32];
  for (size_t ch = 0; ch < glyphs.size(); ++ch) {
    std::snprintf(buf, sizeof buf, "    /* %02zX */ {", ch);
    out += buf;
    for (int row = 0; row < host::kGlyphHeightRows; ++row) {
      std::snprintf(buf, sizeof buf, "0x%02X%s", glyphs[ch].rows[row],
                    row + 1 < host::kGlyphHeightRows ? ", " : "");
      out += buf;
    }
    out += "},\n";
  }
  out += "};\n\n}  // namespace host\n";
  return out;
}

bool WriteWhole(const char* path, const std::string& text) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) {
    std::fprintf(stderr, "make_font: cannot create %s\n", path);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "make_font: write error on %s\n", path);
    std::remove(path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_font UNIFONT_HEX OUT_CPP\n");
    return 1;
  }
  const std::set<uint32_t> wanted(cp437::kCp437ToUnicode,
                                  cp437::kCp437ToUnicode + cp437::kCp437CharCount);

  std::map<uint32_t, Glyph> found;
  if (!ReadUnifont(argv[1], wanted, &found)) return 1;

  std::vector<Glyph> glyphs(cp437::kCp437CharCount);
  bool complete = true;
  for (int ch = 0; ch < cp437::kCp437CharCount; ++ch) {
    if (ch == kNulChar || ch == kSpaceChar) continue;  // blank on the VGA
    const uint32_t code_point = cp437::kCp437ToUnicode[ch];
    auto it = found.find(code_point);
    if (it == found.end()) {
      std::fprintf(stderr, "make_font: %s has no glyph for U+%04X (character %02Xh)\n", argv[1],
                   code_point, ch);
      complete = false;
      continue;
    }
    glyphs[ch] = it->second;
  }
  if (!complete) return 1;
  return WriteWhole(argv[2], FontSource(glyphs)) ? 0 : 1;
}
