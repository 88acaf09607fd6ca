// SPDX-License-Identifier: GPL-2.0-or-later
// Turns what the emulated VGA shows into RGB pixels: the 80×25 text screen as
// a 720×400 picture in 9×16 cells, and mode 13h's 320×200. Called by the
// recorder for text-mode frames and by the live window for both modes.
#pragma once

#include <cstdint>

#include "pc/vga.h"

namespace host {

inline constexpr int kTextCellWidthPixels = 9;
inline constexpr int kTextCellHeightPixels = 16;
inline constexpr int kTextScreenWidthPixels = pc::kTextColumns * kTextCellWidthPixels;  // 720
inline constexpr int kTextScreenHeightPixels = pc::kTextRows * kTextCellHeightPixels;   // 400
inline constexpr int kTextScreenPixels = kTextScreenWidthPixels * kTextScreenHeightPixels;
inline constexpr int kGraphicsScreenPixels = pc::kScreenWidth * pc::kScreenHeight;

// The hardware cursor: the VGA's default underline on scan lines 13 and 14 of
// the cell, in that cell's foreground colour.
struct TextCursor {
  int row = 0;
  int column = 0;
  bool visible = false;
};

// A DAC component (6 bits; higher bits are not stored by the DAC and are
// ignored) widened to 8 bits so that 63 becomes 255.
inline uint8_t ExpandDacComponent(uint8_t component) {
  const uint8_t c = component & 0x3F;
  return static_cast<uint8_t>((c << 2) | (c >> 4));
}

// DAC entry `index` of the 768-byte DAC as 0x00RRGGBB.
uint32_t DacEntryRgb(const uint8_t* dac, int index);

// text: 4,000 bytes of text memory (character, attribute per cell);
// dac: 768 bytes; rgb_out: kTextScreenPixels of 0x00RRGGBB, row-major.
// Blinking characters are drawn in the blink's visible phase. cursor may be
// null (the recorder draws none).
void RenderTextScreen(const uint8_t* text, const uint8_t* dac, uint32_t* rgb_out,
                      const TextCursor* cursor);

// display: 64,000 bytes of mode-13h display memory; rgb_out:
// kGraphicsScreenPixels of 0x00RRGGBB.
void RenderGraphicsScreen(const uint8_t* display, const uint8_t* dac, uint32_t* rgb_out);

}  // namespace host
