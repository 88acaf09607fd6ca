// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA display as the program drives it: mode set, display and text
// memory, the DAC ports and the input status.
#pragma once

#include <cstdint>

#include "pc/contract/display.h"
#include "pc/contract/ports.h"

namespace video {

inline constexpr uint8_t kMode13h = pc::kModeGraphics13h;
inline constexpr uint8_t kMode03h = pc::kModeText03h;

// Video BIOS service 00h. 13h: display memory cleared to colour 0; 03h: text
// memory cleared to blanks. Both load the default palette.
void SetVideoMode(uint8_t mode);

void SelectDacWrite(uint8_t index);  // port 3C8h
void WriteDac(uint8_t value);        // port 3C9h: red, green, blue, next entry
void SelectDacRead(uint8_t index);   // port 3C7h
uint8_t ReadDac();                   // port 3C9h
uint8_t ReadInputStatus();           // port 3DAh; bit 3 set during the retrace

// Display memory (pc::DisplayMemory(), A000:0000) and text memory (B800:0000)
// written through PutPixel/PutTextByte, which cost what the ISA bus cost.
inline void PutPixel(int offset, uint8_t colour) {
  pc::WriteDisplayByte(static_cast<uint16_t>(offset), colour);
}
inline void PutTextByte(int offset, uint8_t value) {
  pc::WriteTextByte(static_cast<uint16_t>(offset), value);
}

}  // namespace video
