// SPDX-License-Identifier: GPL-2.0-or-later
// Turns the drawn end screen and its colour legend into text-mode cells.
#include "end_screen.h"

#include <array>
#include <cstdio>
#include <string>

namespace art {
namespace {

constexpr uint8_t kBlinkBit = 0x80;
constexpr int kBackgroundShift = 4;
constexpr int kBackgroundMask = 0x07;
constexpr int kBlackBackground = 0;
constexpr int kCyanBackground = 3;
constexpr int kLightGreyBackground = 7;

struct BlockGlyph {
  char32_t code_point;
  uint8_t cp437;
};

// The block graphics of code page 437 that the art may use.
constexpr std::array<BlockGlyph, 8> kBlockGlyphs = {{
    {U'\u2588', 0xDB},  // full block
    {U'\u2584', 0xDC},  // lower half
    {U'\u2580', 0xDF},  // upper half
    {U'\u258C', 0xDD},  // left half
    {U'\u2590', 0xDE},  // right half
    {U'\u2591', 0xB0},  // light shade
    {U'\u2592', 0xB1},  // medium shade
    {U'\u2593', 0xB2},  // dark shade
}};

bool AllowedAttribute(int attribute) {
  if (attribute & kBlinkBit) return false;
  int background = (attribute >> kBackgroundShift) & kBackgroundMask;
  return background == kBlackBackground || background == kCyanBackground ||
         background == kLightGreyBackground;
}

// Decodes one UTF-8 line into code points; false on a broken sequence.
bool DecodeUtf8(std::string_view line, std::u32string* out) {
  out->clear();
  for (size_t i = 0; i < line.size();) {
    unsigned char lead = static_cast<unsigned char>(line[i]);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= line.size()) return false;
    char32_t cp = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : (lead & 0x0F);
    for (int k = 1; k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(line[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    out->push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

}  // namespace

int Cp437FromCodePoint(char32_t code_point) {
  if (code_point >= 0x20 && code_point <= 0x7E) return static_cast<int>(code_point);
  for (const BlockGlyph& g : kBlockGlyphs)
    if (g.code_point == code_point) return g.cp437;
  return -1;
}

char32_t CodePointFromCp437(uint8_t byte) {
  for (const BlockGlyph& g : kBlockGlyphs)
    if (g.cp437 == byte) return g.code_point;
  return byte >= 0x20 && byte <= 0x7E ? byte : U'?';
}

bool BuildEndScreen(std::string_view text, std::vector<uint8_t>* cells, SourceError* error) {
  enum class Section { kLegend, kArt, kColours };
  std::array<int, 128> legend;
  legend.fill(-1);
  int default_letter = -1;
  std::vector<std::u32string> art_rows;
  std::vector<std::u32string> colour_rows;
  Section section = Section::kLegend;
  int line_number = 0;
  size_t pos = 0;
  auto fail = [&](const std::string& message) {
    *error = {line_number, message};
    return false;
  };
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    ++line_number;
    if (section != Section::kLegend) {
      if (line == "end") {
        section = Section::kLegend;
        continue;
      }
      std::u32string row;
      if (!DecodeUtf8(line, &row)) return fail("not UTF-8");
      if (row.size() > kTextColumns) return fail("line longer than 80 columns");
      row.resize(kTextColumns, U' ');
      auto& rows = section == Section::kArt ? art_rows : colour_rows;
      if (rows.size() == kEndScreenRows) return fail("more than 24 rows");
      rows.push_back(row);
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line == "art") {
      if (!art_rows.empty()) return fail("second art grid");
      section = Section::kArt;
    } else if (line == "colours") {
      if (!colour_rows.empty()) return fail("second colours grid");
      section = Section::kColours;
    } else if (line.starts_with("colour ")) {
      char letter = 0;
      unsigned attribute = 0;
      if (std::sscanf(std::string(line).c_str(), "colour %c %x", &letter, &attribute) != 2 ||
          letter <= ' ' || static_cast<unsigned char>(letter) >= legend.size() || attribute > 0xFF)
        return fail("bad colour line");
      if (!AllowedAttribute(static_cast<int>(attribute)))
        return fail("attribute blinks or has a background other than black, cyan, light grey");
      legend[static_cast<unsigned char>(letter)] = static_cast<int>(attribute);
    } else if (line.starts_with("default ") && line.size() == 9 && line[8] > ' ' &&
               static_cast<unsigned char>(line[8]) < legend.size()) {
      default_letter = static_cast<unsigned char>(line[8]);
    } else {
      return fail("unknown line");
    }
  }
  line_number = 0;
  if (section != Section::kLegend) return fail("grid without 'end'");
  if (art_rows.size() != kEndScreenRows || colour_rows.size() != kEndScreenRows)
    return fail("need 24 rows of art and 24 of colours");
  if (default_letter < 0 || legend[static_cast<size_t>(default_letter)] < 0)
    return fail("default colour missing from the legend");

  cells->clear();
  for (int r = 0; r < kEndScreenRows; ++r)
    for (int c = 0; c < kTextColumns; ++c) {
      int character = Cp437FromCodePoint(art_rows[static_cast<size_t>(r)][static_cast<size_t>(c)]);
      char32_t letter = colour_rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
      if (letter == U' ') letter = static_cast<char32_t>(default_letter);
      int attribute = letter < legend.size() ? legend[letter] : -1;
      if (character < 0 || attribute < 0) {
        *error = {0, "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) + ": " +
                         (character < 0 ? "character outside the art's set" : "unknown colour")};
        return false;
      }
      cells->push_back(static_cast<uint8_t>(character));
      cells->push_back(static_cast<uint8_t>(attribute));
    }
  for (int i = 0; i < kEndScreenSpareCells; ++i) {
    cells->push_back(kBlankCharacter);
    cells->push_back(kBrightWhiteOnBlack);
  }
  return true;
}

}  // namespace art
