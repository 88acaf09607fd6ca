// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's contract: display memory, text memory and the video BIOS's
// mode set (the DAC and the input status are ports: pc/contract/ports.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr size_t kDisplayBytes = 64'000;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr size_t kTextBytes = 4'000;
inline constexpr size_t kDacBytes = 768;
inline constexpr uint8_t kDacMaxComponent = 63;

inline constexpr uint8_t kModeGraphics13h = 0x13;
inline constexpr uint8_t kModeText03h = 0x03;
inline constexpr uint8_t kTextBlankChar = 0x20;
inline constexpr uint8_t kTextBlankAttribute = 0x07;

// A000:0000, kDisplayBytes, and B800:0000, kTextBytes (character, attribute
// pairs). The caller may read through these pointers at any time; it writes
// through the calls below (or CopyWords), which the emulated PC charges to
// its clock as the period PC's bus would.
uint8_t* DisplayMemory();
uint8_t* TextMemory();

void WriteDisplayByte(uint16_t offset, uint8_t value);  // offset < kDisplayBytes
uint8_t ReadDisplayByte(uint16_t offset);
void WriteTextByte(uint16_t offset, uint8_t value);  // offset < kTextBytes

// One "rep movsw": copies `words` 16-bit words from src to dst, lowest
// address first; either may lie in display memory. A retrace may fall
// inside the copy (the screen then shows it half done). A safe point: a
// break asked for may end the program at its end.
void CopyWords(const void* src, void* dst, uint16_t words);

// The cost of n steps of a drawing loop: nothing on the real PC, where the
// loop itself takes the time; the emulated PC charges it to its clock.
void SpendLoopSteps(uint32_t steps);

// Video BIOS service 00h: mode 13h clears display memory to colour 0, mode
// 03h clears text memory to blanks (kTextBlankChar, kTextBlankAttribute);
// both load the BIOS's default DAC palette. VideoMode is the mode set last,
// kModeText03h before the program sets one.
void SetVideoModeBios(uint8_t mode);
uint8_t VideoMode();

// One drawing call of a scene is complete: a safe point, and where a
// recorder of the emulated PC in frame pace takes its frame. The caller
// relies on nothing else: on the real PC it only checks for a break.
void FrameDrawn();

}  // namespace pc
