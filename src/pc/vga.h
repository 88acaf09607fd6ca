// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated VGA card: display memory, text memory, the DAC and the input
// status register (their ports are on pc/port_bus.h), the video BIOS mode
// set. Accesses through these calls are charged to the clock as the period
// PC's bus would charge them. Each frame the card shows goes to the host's
// frame sink (pc/host_hooks.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/clock.h"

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

// A000:0000, 64,000 bytes, and B800:0000, 4,000 bytes. Plain pointers for
// reading the picture; writes by the program go through the calls below.
uint8_t* DisplayMemory();
uint8_t* TextMemory();

void WriteDisplayByte(uint16_t offset, uint8_t value);
uint8_t ReadDisplayByte(uint16_t offset);
void WriteTextByte(uint16_t offset, uint8_t value);

// One "rep movsw": copies `words` 16-bit words from src to dst, lowest address
// first, charging each word (and each display-memory byte it touches). A
// retrace that falls inside the copy sees the screen half copied.
void CopyWords(const void* src, void* dst, uint16_t words);

// Charges n steps of a drawing loop.
void SpendLoopSteps(uint32_t steps);

// Video BIOS service 00h: mode 13h clears display memory to colour 0, mode 03h
// clears text memory to blanks (20h, 07h); both load the default DAC palette.
void SetVideoModeBios(uint8_t mode);
uint8_t VideoMode();

// The 256 DAC entries as red, green, blue (0-63 each), for the recorder.
const uint8_t* DacContents();

// The system tells the platform that one drawing call of a scene is complete.
// On the period PC this is nothing; in frame pace the recorder takes a frame.
void FrameDrawn();

}  // namespace pc
