// SPDX-License-Identifier: GPL-2.0-or-later
// What the player shows while a song plays: the lines of the terminal view,
// made from a plain description of the player's state, and the plain lines
// written when standard output is not a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "opl2/opl2.h"

namespace hscplay {

// The widest bar of the level meter, and the narrowest worth showing.
inline constexpr int kMeterBarCells = 40;
inline constexpr int kNarrowestMeterBarCells = 8;
// The file, the time line, a meter per channel and the keys.
inline constexpr int kFullViewRows = 2 + opl::kOplChannels + 1;

struct ViewState {
  std::string file;
  int file_number = 1;  // 1-based, of file_count
  int file_count = 1;
  double elapsed_s = 0;
  double length_s = 0;
  bool packed = false;
  int position = -1;  // among the entries played, 0-based; -1 before the first row
  int entries = 0;
  int pattern = 0;
  int row = -1;
  int speed = 0;
  bool paused = false;
  float peaks[opl::kOplChannels] = {};
  // The pass through the order list (shown from the second on), and whether
  // the song plays on for ever.
  int pass = 1;
  bool forever = false;
  // Channels left out of the sound (bit n: channel n + 1), and those soloed.
  uint16_t muted = 0;
  uint16_t soloed = 0;
  // For the pattern and instrument views: the module, the order index
  // heard, and each channel's instrument and key.
  const uint8_t* module = nullptr;
  size_t module_size = 0;
  int order_index = 0;
  uint8_t instruments[opl::kOplChannels] = {};
  bool keyed[opl::kOplChannels] = {};
};

// "m:ss.s" (and "h:mm:ss.s" from an hour on).
std::string FormatTime(double seconds);

// "1 pattern", "2 patterns": a count with its noun.
std::string Counted(int count, const char* one, const char* many);

// The view for a terminal of rows × columns, one string per line, none
// wider than columns − 1 (nor 79): no line reaches the last column, where a
// terminal wraps (wide characters counted as two columns, in a UTF-8
// locale). With fewer rows than the full view the meters go first,
// then the keys' line, then the file's, down to the time line alone; a line
// too wide drops its least needed parts, then is cut. The file's name is
// shortened at its front, and what a terminal would take as control
// (control characters, bytes that are no UTF-8) shows as "?".
std::vector<std::string> ViewLines(const ViewState& state, int rows = 24, int columns = 80);

// The view's lines of the file and of the time, `width` columns at most.
std::string FileLineText(const ViewState& state, size_t width);
std::string TimeLineText(const ViewState& state, size_t width);

// The one line a song gets when standard output is not a terminal.
std::string PlainStartLine(const ViewState& state);

}  // namespace hscplay
