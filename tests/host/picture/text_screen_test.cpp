// SPDX-License-Identifier: GPL-2.0-or-later
// The code page, the font and the VGA pictures in RGB.
#include "host/picture/text_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cp437/cp437.h"
#include "host/picture/cp437_font.h"
#include "pc/vga.h"

namespace {

TEST(Cp437, KnownCharactersMapToTheirCodePoints) {
  struct Case {
    uint8_t ch;
    uint16_t code_point;
  };
  const Case cases[] = {{0x00, 0x0020}, {0x01, 0x263A}, {0x1F, 0x25BC}, {0x41, 0x0041},
                        {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9E, 0x20A7},
                        {0xB0, 0x2591}, {0xC4, 0x2500}, {0xDB, 0x2588}, {0xDF, 0x2580},
                        {0xE0, 0x03B1}, {0xFE, 0x25A0}, {0xFF, 0x00A0}};
  for (const Case& c : cases) {
    EXPECT_EQ(cp437::kCp437ToUnicode[c.ch], c.code_point) << "character " << int{c.ch};
  }
}

TEST(Cp437, EveryCharacterButNulHasItsOwnCodePoint) {
  std::vector<int> seen(0x10000, -1);
  for (int ch = 1; ch < cp437::kCp437CharCount; ++ch) {
    const uint16_t cp = cp437::kCp437ToUnicode[ch];
    EXPECT_NE(cp, 0) << "character " << ch << " left out";
    EXPECT_EQ(seen[cp], -1) << "characters " << seen[cp] << " and " << ch << " share U+" << cp;
    seen[cp] = ch;
  }
}

TEST(Cp437Font, BlanksAndSolidsAreAsOnTheVga) {
  const std::array<uint8_t, 16> blank{};
  std::array<uint8_t, 16> solid;
  solid.fill(0xFF);
  auto rows = [](uint8_t ch) {
    std::array<uint8_t, 16> r;
    for (int y = 0; y < 16; ++y) r[y] = host::kCp437Glyphs[ch][y];
    return r;
  };
  EXPECT_EQ(rows(0x00), blank);
  EXPECT_EQ(rows(0x20), blank);
  EXPECT_EQ(rows(0xFF), blank);
  EXPECT_EQ(rows(0xDB), solid);
  for (int ch : {0x01, 0x41, 0x7F, 0xB0, 0xC4, 0xE0, 0xFE}) EXPECT_NE(rows(ch), blank) << ch;
}

// A DAC whose entries all differ, so a wrong entry shows as a wrong colour.
std::vector<uint8_t> DistinctDac() {
  std::vector<uint8_t> dac(pc::kDacBytes);
  for (int i = 0; i < 256; ++i) {
    dac[i * 3 + 0] = static_cast<uint8_t>(i & 63);
    dac[i * 3 + 1] = static_cast<uint8_t>(i >> 6);
    dac[i * 3 + 2] = static_cast<uint8_t>(63 - (i & 63));
  }
  return dac;
}

class TextScreen : public ::testing::Test {
 protected:
  TextScreen() : dac_(DistinctDac()), text_(pc::kTextBytes), rgb_(host::kTextScreenPixels) {
    for (size_t i = 0; i < pc::kTextBytes; i += 2) {
      text_[i] = pc::kTextBlankChar;
      text_[i + 1] = pc::kTextBlankAttribute;
    }
  }
  void Put(int row, int column, uint8_t ch, uint8_t attribute) {
    text_[(row * 80 + column) * 2] = ch;
    text_[(row * 80 + column) * 2 + 1] = attribute;
  }
  void Render(const host::TextCursor* cursor = nullptr) {
    host::RenderTextScreen(text_.data(), dac_.data(), rgb_.data(), cursor);
  }
  uint32_t Pixel(int row, int column, int x, int y) const {
    return rgb_[(row * 16 + y) * 720 + column * 9 + x];
  }
  uint32_t Entry(int index) const { return host::DacEntryRgb(dac_.data(), index); }

  std::vector<uint8_t> dac_;
  std::vector<uint8_t> text_;
  std::vector<uint32_t> rgb_;
};

TEST_F(TextScreen, LetterCellIsItsGlyphWithABlankNinthColumn) {
  Put(3, 10, 'A', 0x1E);  // yellow on blue
  Render();
  int ink = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool lit = host::kCp437Glyphs[static_cast<uint8_t>('A')][y] & (0x80 >> x);
      ink += lit;
      ASSERT_EQ(Pixel(3, 10, x, y), lit ? Entry(62) : Entry(1)) << "x " << x << " y " << y;
    }
    ASSERT_EQ(Pixel(3, 10, 8, y), Entry(1)) << "y " << y;
  }
  EXPECT_GT(ink, 10);
}

// C0h-DFh repeat the eighth column in the ninth; the rest keep it background.
TEST_F(TextScreen, OnlyLineGraphicsFillTheNinthColumn) {
  struct Case {
    uint8_t ch;
    bool ninth_follows_eighth;
  };
  const Case cases[] = {{0xDB, true},  {0xC4, true},  {0xC0, true},  {0xDF, true},
                        {0xB2, false}, {0xBF, false}, {0xE0, false}, {0x41, false}};
  for (const Case& c : cases) {
    Put(0, 0, c.ch, 0x07);
    Render();
    int eighth_lit = 0;
    for (int y = 0; y < 16; ++y) {
      const bool eighth = Pixel(0, 0, 7, y) == Entry(7);
      eighth_lit += eighth;
      const bool ninth = Pixel(0, 0, 8, y) == Entry(7);
      EXPECT_EQ(ninth, c.ninth_follows_eighth && eighth) << "character " << int{c.ch} << " y " << y;
    }
    if (c.ch == 0xDB || c.ch == 0xC4 || c.ch == 0xB2) {
      EXPECT_GT(eighth_lit, 0) << int{c.ch};
    }
  }
}

// Foreground on a full block, background on a blank: the attribute controller
// maps colour 6 to entry 20 and 8-15 to 56-63; bit 7 is blink, not colour.
TEST_F(TextScreen, AttributeColoursGoThroughTheDefaultPaletteRegisters) {
  struct Case {
    uint8_t attribute;
    int fg_entry;
    int bg_entry;
  };
  const Case cases[] = {{0x07, 7, 0},  {0x06, 20, 0}, {0x60, 0, 20}, {0x1F, 63, 1}, {0x48, 56, 4},
                        {0x2B, 59, 2}, {0x8C, 60, 0}, {0xF0, 0, 7},  {0xDE, 62, 5}, {0x35, 5, 3}};
  for (const Case& c : cases) {
    Put(5, 40, 0xDB, c.attribute);
    Put(5, 41, ' ', c.attribute);
    Render();
    EXPECT_EQ(Pixel(5, 40, 4, 8), Entry(c.fg_entry)) << "attribute " << int{c.attribute};
    EXPECT_EQ(Pixel(5, 41, 4, 8), Entry(c.bg_entry)) << "attribute " << int{c.attribute};
  }
}

TEST_F(TextScreen, CursorUnderlinesScanLines13And14InTheCellsForeground) {
  Put(24, 79, ' ', 0x1C);
  host::TextCursor cursor{24, 79, true};
  Render(&cursor);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) {
      const uint32_t want = (y == 13 || y == 14) ? Entry(60) : Entry(1);
      ASSERT_EQ(Pixel(24, 79, x, y), want) << "x " << x << " y " << y;
    }
  }
  EXPECT_EQ(Pixel(24, 78, 4, 13), Entry(0));  // its neighbour is untouched

  const std::vector<uint32_t> plain = (Render(), rgb_);
  for (host::TextCursor off : {host::TextCursor{24, 79, false}, host::TextCursor{25, 0, true},
                               host::TextCursor{0, 80, true}, host::TextCursor{-1, 0, true}}) {
    Render(&off);
    EXPECT_EQ(rgb_, plain) << "row " << off.row << " column " << off.column;
  }
}

TEST(DacColour, SixBitComponentsWidenToEightBits) {
  struct Case {
    uint8_t component;
    uint8_t expanded;
  };
  const Case cases[] = {{0, 0},    {1, 4},    {16, 65},        {32, 130},
                        {62, 251}, {63, 255}, {0x40 | 63, 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(host::ExpandDacComponent(c.component), c.expanded) << int{c.component};
  }
}

TEST(GraphicsScreen, EachPixelIsItsDacEntry) {
  const std::vector<uint8_t> dac = DistinctDac();
  std::vector<uint8_t> display(pc::kDisplayBytes);
  for (size_t i = 0; i < display.size(); ++i) display[i] = static_cast<uint8_t>(i * 7 + i / 320);
  std::vector<uint32_t> rgb(host::kGraphicsScreenPixels);
  host::RenderGraphicsScreen(display.data(), dac.data(), rgb.data());
  for (size_t i = 0; i < display.size(); ++i) {
    ASSERT_EQ(rgb[i], host::DacEntryRgb(dac.data(), display[i])) << "pixel " << i;
  }
  EXPECT_EQ(host::DacEntryRgb(dac.data(), 63), 0xFF0000u);  // entry 63: (63, 0, 0)
}

}  // namespace
