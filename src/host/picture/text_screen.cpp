// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA's text-mode and mode-13h pictures in RGB.
#include "host/picture/text_screen.h"

#include "host/picture/cp437_font.h"

namespace host {
namespace {

constexpr int kTextColourCount = 16;
constexpr int kDacEntryCount = 256;

// The attribute controller's power-on palette registers: text colour i is
// shown with this DAC entry (brown is 20, the bright colours 56-63).
constexpr uint8_t kTextColourDacEntry[kTextColourCount] = {0,  1,  2,  3,  4,  5,  20, 7,
                                                           56, 57, 58, 59, 60, 61, 62, 63};

constexpr uint8_t kAttributeForegroundMask = 0x0F;
constexpr int kAttributeBackgroundShift = 4;
constexpr uint8_t kAttributeBackgroundMask = 0x07;  // bit 7 is blink, not colour

// In 9-dot mode the VGA fills the ninth column of the line-drawing characters
// from the eighth, so horizontal lines join up; all others leave it blank.
constexpr uint8_t kLineGraphicsFirst = 0xC0;
constexpr uint8_t kLineGraphicsLast = 0xDF;

// The BIOS's cursor shape for mode 03h: scan lines 0Dh-0Eh.
constexpr int kCursorFirstScanLine = 13;
constexpr int kCursorLastScanLine = 14;

static_assert(kTextScreenWidthPixels == 720 && kTextScreenHeightPixels == 400);
static_assert(kTextCellHeightPixels == kGlyphHeightRows);
static_assert(kGraphicsScreenPixels == static_cast<int>(pc::kDisplayBytes));

void DrawCell(uint8_t ch, uint32_t fg, uint32_t bg, uint32_t* cell_origin) {
  const uint8_t* glyph = kCp437Glyphs[ch];
  const bool extends = ch >= kLineGraphicsFirst && ch <= kLineGraphicsLast;
  for (int y = 0; y < kTextCellHeightPixels; ++y) {
    const uint8_t bits = glyph[y];
    uint32_t* p = cell_origin + y * kTextScreenWidthPixels;
    for (int x = 0; x < kGlyphWidthPixels; ++x) p[x] = (bits & (0x80 >> x)) ? fg : bg;
    p[kGlyphWidthPixels] = (extends && (bits & 0x01)) ? fg : bg;
  }
}

void DrawCursor(const uint8_t* text, const uint32_t* colours, const TextCursor& cursor,
                uint32_t* rgb_out) {
  if (!cursor.visible) return;
  if (cursor.row < 0 || cursor.row >= pc::kTextRows) return;
  if (cursor.column < 0 || cursor.column >= pc::kTextColumns) return;
  const uint8_t attribute = text[(cursor.row * pc::kTextColumns + cursor.column) * 2 + 1];
  const uint32_t fg = colours[attribute & kAttributeForegroundMask];
  uint32_t* cell = rgb_out + cursor.row * kTextCellHeightPixels * kTextScreenWidthPixels +
                   cursor.column * kTextCellWidthPixels;
  for (int y = kCursorFirstScanLine; y <= kCursorLastScanLine; ++y) {
    uint32_t* p = cell + y * kTextScreenWidthPixels;
    for (int x = 0; x < kTextCellWidthPixels; ++x) p[x] = fg;
  }
}

}  // namespace

uint32_t DacEntryRgb(const uint8_t* dac, int index) {
  const uint8_t* e = dac + (index & (kDacEntryCount - 1)) * 3;
  return static_cast<uint32_t>(ExpandDacComponent(e[0])) << 16 |
         static_cast<uint32_t>(ExpandDacComponent(e[1])) << 8 | ExpandDacComponent(e[2]);
}

void RenderTextScreen(const uint8_t* text, const uint8_t* dac, uint32_t* rgb_out,
                      const TextCursor* cursor) {
  uint32_t colours[kTextColourCount];
  for (int i = 0; i < kTextColourCount; ++i) colours[i] = DacEntryRgb(dac, kTextColourDacEntry[i]);

  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      const uint8_t* cell = text + (row * pc::kTextColumns + column) * 2;
      const uint8_t attribute = cell[1];
      const uint32_t fg = colours[attribute & kAttributeForegroundMask];
      const uint32_t bg =
          colours[(attribute >> kAttributeBackgroundShift) & kAttributeBackgroundMask];
      DrawCell(cell[0], fg, bg,
               rgb_out + row * kTextCellHeightPixels * kTextScreenWidthPixels +
                   column * kTextCellWidthPixels);
    }
  }
  if (cursor) DrawCursor(text, colours, *cursor, rgb_out);
}

void RenderGraphicsScreen(const uint8_t* display, const uint8_t* dac, uint32_t* rgb_out) {
  uint32_t colours[kDacEntryCount];
  for (int i = 0; i < kDacEntryCount; ++i) colours[i] = DacEntryRgb(dac, i);
  for (int i = 0; i < kGraphicsScreenPixels; ++i) rgb_out[i] = colours[display[i]];
}

}  // namespace host
