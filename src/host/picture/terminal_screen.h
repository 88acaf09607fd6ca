// SPDX-License-Identifier: GPL-2.0-or-later
// The end screen left in the terminal the program was started from: text
// memory rows as UTF-8 with ANSI colours, the way the period monitor kept
// showing the text screen after the program had ended.
#pragma once

#include <cstdint>
#include <string>

#include "pc/vga.h"

namespace host {

// Text rows first_row..last_row (0-24) of 4,000 bytes of text memory as
// terminal output: code page 437 as UTF-8, each attribute as SGR colours
// (foreground bits 0-3, background bits 4-6, bit 7 blink), a reset and a
// line break after each row. Blanks on black at the end of a row are left
// out, and a row is cut after `columns` cells: a terminal narrower than the
// text screen would wrap what is past its width onto a line of its own.
std::string FormatTextRows(const uint8_t* text, int first_row, int last_row,
                           int columns = pc::kTextColumns);

// Writes the rows the end screen occupies (1-24) to the controlling terminal,
// each cut to the terminal's width, and leaves the cursor on the line below
// them. Without a controlling terminal nothing is written. True when the
// rows were written.
bool LeaveEndScreenInTerminal(const uint8_t* text);

}  // namespace host
