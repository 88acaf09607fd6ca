// SPDX-License-Identifier: GPL-2.0-or-later
// The closing text screen, from endscreen.txt.
//
// The source holds a colour legend and two grids of 24 lines each:
//   colour L AA   description   legend letter L stands for attribute AA (hex)
//   default L                   letter used where the colour grid has a space
//   art ... end                 the characters: ASCII, and the block graphics
//                               █ ▄ ▀ ▌ ▐ ░ ▒ ▓ as themselves
//   colours ... end             one legend letter per cell
// Lines shorter than 80 columns are padded with spaces; '#' lines outside the
// grids are comments. Attributes never blink and have a black, cyan or light
// grey background.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "source_error.h"

namespace art {

inline constexpr int kTextColumns = 80;
inline constexpr int kEndScreenRows = 24;
inline constexpr int kEndScreenSpareCells = 10;  // stored after the rows, never shown
inline constexpr uint8_t kBlankCharacter = 0x20;
inline constexpr uint8_t kBrightWhiteOnBlack = 0x0F;

// The bytes of the end screen: 24 rows × 80 (character, attribute) and ten
// blank cells.
bool BuildEndScreen(std::string_view text, std::vector<uint8_t>* cells, SourceError* error);

// Code page 437 byte for a character of the art grid, or -1.
int Cp437FromCodePoint(char32_t code_point);

// The code point the preview draws for a code page 437 byte of the end screen.
char32_t CodePointFromCp437(uint8_t byte);

}  // namespace art
