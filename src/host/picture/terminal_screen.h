// The end screen left in the terminal the program was started from: text
// memory rows as UTF-8 with ANSI colours, the way the period monitor kept
// showing the text screen after the program had ended.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Text rows first_row..last_row (0-24) of 4,000 bytes of text memory as
// terminal output: code page 437 as UTF-8, each attribute as SGR colours
// (foreground bits 0-3, background bits 4-6, bit 7 blink), a reset and a
// line break after each row. Blanks on black at the end of a row are left
// out, so a narrow terminal does not wrap them.
std::string FormatTextRows(const uint8_t* text, int first_row, int last_row);

// Writes the rows the end screen occupies (1-24) to the controlling terminal
// and leaves the cursor on the line below them. Without a controlling
// terminal nothing is written. True when the rows were written.
bool LeaveEndScreenInTerminal(const uint8_t* text);

}  // namespace host
