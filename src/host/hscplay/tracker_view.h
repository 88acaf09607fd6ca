// SPDX-License-Identifier: GPL-2.0-or-later
// The player's screens beside the level meters: the pattern as a tracker
// shows it (one column per channel, the row played in the middle, the order
// list above) and the instruments with their operator settings. Drawn as a
// function of the song's state, the view's own state and the terminal's
// size: lines of text with a tone each, and as text with SGR attributes,
// with colour or without.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/hscplay/view.h"

namespace hscplay {

// In Tab's order; the view opens on the pattern, as a tracker does.
enum class ViewMode { kPattern, kMeters, kInstruments };
inline constexpr int kViewModes = 3;

// What the view keeps of its own: which screen, whether the pattern view
// follows the song or shows where the user browses, and the first channel
// shown when not all nine fit.
struct ViewControl {
  ViewMode mode = ViewMode::kPattern;
  bool following = true;
  int browse_order = 0;  // an index of the order list
  int browse_row = 0;
  int first_channel = 0;
  int first_instrument_line = 0;
};

enum class Tone : uint8_t {
  kPlain,
  kHeading,     // the channels' header
  kCurrentRow,  // the row in the middle: the one playing, or the one browsed
  kLit,         // a sounding instrument
};

struct ScreenLine {
  std::string text;
  Tone tone = Tone::kPlain;
  // Columns [lit_from, lit_to) stand out: the current order entry.
  size_t lit_from = 0;
  size_t lit_to = 0;
};

// The channels a row of `columns` shows, and their cells' width.
struct ChannelFit {
  int shown;
  int cell_width;  // 7 ("C-4..0F") or, with room, 9 ("C-4 .. 0F")
};
ChannelFit FitChannels(int columns);

// The screen for `mode` at rows × columns (the meters as ViewLines draws
// them). Every line is narrower than `columns`.
std::vector<ScreenLine> ScreenLines(const ViewState& state, const ViewControl& control, int rows,
                                    int columns);

// The lines as text with their tones as SGR attributes, in colour or
// (NO_COLOR, a terminal without colour) as reverse and bold only: the form
// the checked-in screens keep (the terminal itself gets the tones as
// ncurses attributes).
std::vector<std::string> ScreenText(const std::vector<ScreenLine>& lines, bool colour);

// Whether the terminal's environment asks for colour: TERM names one that
// has it (not "dumb" nor a VT100-like) and NO_COLOR is unset or empty.
bool ColourWanted(const char* term, const char* no_color);

// The order list's last entry before its end mark (FFh) or its 51st.
int LastOrderIndex(const ViewState& state);

// The browsing keys: `rows` up (negative) or down through the order list's
// patterns, or to the pattern's first or last row.
void BrowseRows(ViewControl& control, const ViewState& state, int rows);
void BrowseToEdge(ViewControl& control, bool end);

}  // namespace hscplay
