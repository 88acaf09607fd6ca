// What the player shows while a song plays: the lines of the terminal view,
// made from a plain description of the player's state, and the plain lines
// written when standard output is not a terminal.
#pragma once

#include <string>
#include <vector>

#include "opl2/opl2.h"

namespace hscplay {

inline constexpr int kMeterBarCells = 40;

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
};

// "m:ss.s" (and "h:mm:ss.s" from an hour on).
std::string FormatTime(double seconds);

// The view, one string per line, none wider than 79 columns.
std::vector<std::string> ViewLines(const ViewState& state);

// The one line a song gets when standard output is not a terminal.
std::string PlainStartLine(const ViewState& state);

// Terminal control: the view redrawn in place (cursor back up over the
// lines drawn before, each line cleared to its end), as one write.
std::string RedrawText(const std::vector<std::string>& lines, int lines_drawn_before);

}  // namespace hscplay
