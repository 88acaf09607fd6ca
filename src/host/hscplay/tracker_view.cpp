// SPDX-License-Identifier: GPL-2.0-or-later
// The pattern and instrument screens.
#include "host/hscplay/tracker_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/hscplay/info.h"
#include "host/hscplay/meter.h"
#include "hsc/hsc_check.h"
#include "hsc/hsc_format.h"

namespace hscplay {
namespace {

// Builds the pattern and instrument screens as lines of text with a tone each, and can render such
// lines with SGR attributes. ScreenLines picks a builder by mode and height, or falls back on the
// meter lines of ViewLines; the builders read the song's ViewState and the user's ViewControl and
// change neither. FitChannels settles how many channels fit and SpotOf which order entry and row
// stand in the middle, and the pattern screen is laid out from those two. BrowseRows and
// BrowseToEdge change the control that a later drawing reads.
constexpr int kRowLabelColumns = 3;  // ">05"
constexpr int kNarrowCell = 7;
constexpr int kWideCell = 9;
constexpr int kHeaderRows = 4;  // file, time, orders, channels
constexpr const char* kNoteNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                        "F#", "G-", "G#", "A-", "A#", "B-"};

// The last column stays free, so 80 columns give 79. The test keeps zero or a negative count from
// wrapping to a huge size_t.
size_t Width(int columns) {
  return columns > 1 ? static_cast<size_t>(columns - 1) : 0;
}

// A missing module, a negative index and a place past the data all read as the end mark, so
// callers can scan without bounds checks of their own. The index is tested before the module is
// read, since a negative one has already wrapped in `at`.
uint8_t OrderEntry(const ViewState& s, int index) {
  const size_t at = hsc::kOrderListOffset + static_cast<size_t>(index);
  return s.module != nullptr && index >= 0 && at < s.module_size ? s.module[at] : hsc::kOrderEnd;
}

// A pattern's cell, empty where the file has none.
void CellAt(const ViewState& s, uint8_t pattern, int row, int channel, uint8_t& note,
            uint8_t& effect) {
  note = effect = 0;
  // A pattern number the file does not hold leaves the cell empty. Row and channel are not checked
  // against their ranges: the caller keeps them there.
  if (s.module == nullptr || pattern >= hsc::HscPatternCount(s.module_size)) return;
  const size_t at = hsc::kPatternsOffset + pattern * hsc::kPatternBytes + row * hsc::kRowBytes +
                    channel * hsc::kCellBytes;
  // Both bytes of the cell must lie inside the data, not just its first.
  if (at + 1 >= s.module_size) return;
  note = s.module[at];
  effect = s.module[at + 1];
}

std::string Hex2(int v) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", v & 0xFF);
  return text;
}

std::string Decimal2(int v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", v);
  return text;
}

// "C-4" for a note, "^^^" for a key-off, "..." for none; instrument and
// effect beside it, "." where there is none.
std::string CellText(uint8_t note, uint8_t effect, int width) {
  std::string name = "...";
  std::string instrument = "..";
  std::string effect_text = effect != 0 ? Hex2(effect) : "..";
  if (note == hsc::kNoteKeyOff) {
    name = "^^^";
  } else if (note == hsc::kNoteInstrumentSet) {
    // With this note value the second byte is an instrument number and no effect, so it moves to
    // the instrument's column.
    instrument = Hex2(effect & hsc::kInstrumentMask);
    effect_text = "..";
  } else if (note > hsc::kNoteKeyOff) {
    name = "???";
  } else if (note != hsc::kNoteNone) {
    // Notes count from 1: note 49 gives n = 48, block 4 and name 0, so "C-4". A block above 9
    // would take a second digit and push the columns after it aside.
    const int n = note - 1;
    const int block = n / 12;
    name = block <= 9 ? std::string(kNoteNames[n % 12]) + static_cast<char>('0' + block) : "???";
  }
  // With gaps the parts take 3 + 1 + 2 + 1 + 2 = 9 columns, without them 3 + 2 + 2 = 7.
  if (width >= kWideCell) return name + " " + instrument + " " + effect_text;
  return name + instrument + effect_text;
}

// Takes a byte for a column, which holds for one-byte characters; the file line, whose name may
// hold others, is fitted by cells in FileLineText.
std::string Fit(std::string text, size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// Where the pattern view stands: the entry and row in the middle, and the
// row playing (-1 when it is not in this pattern).
struct PatternSpot {
  int order;
  int row;
  int playing_row;
};

// Browsing compares places in the order list, not pattern numbers: the same pattern at another
// place shows no playing row. A negative row, from before the first one is played, counts as row
// 0.
PatternSpot SpotOf(const ViewState& s, const ViewControl& c) {
  const int heard_row = std::max(s.row, 0);
  if (c.following) return {s.order_index, heard_row, heard_row};
  return {c.browse_order, c.browse_row, c.browse_order == s.order_index ? heard_row : -1};
}

// "orders  00 01 [02] 03 ...": the list up to its end, scrolled so that the
// current entry shows; its columns lit.
ScreenLine OrderStrip(const ViewState& s, int current, size_t width) {
  const int last = LastOrderIndex(s);
  const std::string lead = "orders ";
  constexpr size_t kEntryColumns = 4;  // "[02]" or " 02 "
  // At width 79 there is room for (79 - 7) / 4 = 18 entries. With current 20 and last 30, first is
  // min(20 - 9, 31 - 18) = 11, which puts the current entry near the middle; with current 28 it is
  // 13, so the strip ends full at entry 30.
  const size_t room = width > lead.size() ? (width - lead.size()) / kEntryColumns : 0;
  int first = 0;
  if (room > 0 && current >= static_cast<int>(room) / 2)
    first = std::min(current - static_cast<int>(room) / 2,
                     std::max(0, last + 1 - static_cast<int>(room)));
  ScreenLine line{lead};
  for (int i = first; i <= last && line.text.size() + kEntryColumns <= width; ++i) {
    const uint8_t entry = OrderEntry(s, i);
    const std::string value = entry >= hsc::kOrderJumpFirst && entry <= hsc::kOrderJumpLast
                                  ? "J" + std::to_string(entry - hsc::kOrderJumpFirst)
                                  : Decimal2(entry);
    const std::string text = i == current ? "[" + value + "]" : " " + value + " ";
    if (i == current) {
      // Taken before the entry is appended, so the line's length is the column where the entry
      // starts.
      line.lit_from = line.text.size();
      line.lit_to = line.lit_from + text.size();
    }
    line.text += Fit(text, kEntryColumns);
  }
  return line;
}

// "  1 ####  S": the channel, its level and its mark (M muted, S soloed).
std::string ChannelHeader(const ViewState& s, int channel, int width) {
  // Solo is tested first and hides the mute mark when a channel has both bits.
  const char mark = (s.soloed >> channel) & 1 ? 'S' : (s.muted >> channel) & 1 ? 'M' : ' ';
  // The digit, the space and the mark take three columns, which makes the header as wide as the
  // cells below it: a bar of 6 in a cell of 9, of 4 in a cell of 7.
  const int bar = width - 3;
  const int cells = MeterBarCells(s.peaks[channel], bar);
  std::string text = std::to_string(channel + 1);
  text += std::string(static_cast<size_t>(cells), '#') +
          std::string(static_cast<size_t>(bar - cells), ' ');
  text += ' ';
  text += mark;
  return text;
}

std::vector<ScreenLine> PatternLines(const ViewState& s, const ViewControl& c, int rows,
                                     int columns) {
  const size_t width = Width(columns);
  const ChannelFit fit = FitChannels(columns);
  // Clamped on each drawing, as a wider terminal may show more channels than when first_channel
  // was set: with 6 of 9 shown it is at most 3.
  const int first = std::clamp(c.first_channel, 0, opl::kOplChannels - fit.shown);
  const PatternSpot spot = SpotOf(s, c);
  const uint8_t pattern = OrderEntry(s, spot.order);
  std::vector<ScreenLine> lines;
  lines.push_back({FileLineText(s, width)});
  lines.push_back({TimeLineText(s, width)});
  lines.push_back(OrderStrip(s, spot.order, width));
  // The header: "<<" and ">>" mark channels hidden to either side.
  std::string header = first > 0 ? "<< " : "   ";
  for (int ch = first; ch < first + fit.shown; ++ch)
    header += "|" + ChannelHeader(s, ch, fit.cell_width);
  if (first + fit.shown < opl::kOplChannels) header += "|>>";
  lines.push_back({Fit(header, width), Tone::kHeading});
  // One row is kept for the keys line. ScreenLines calls this with six rows or more, so at least
  // one pattern row is drawn.
  const int body = rows - kHeaderRows - 1;
  for (int i = 0; i < body; ++i) {
    // Line body / 2 holds the spot's row. With a body of 20 and row 0 in the middle, the first ten
    // lines fall before the pattern and stay blank, so the middle does not move.
    const int row = spot.row - body / 2 + i;
    if (row < 0 || row >= hsc::kRowsPerPattern) {
      lines.push_back({""});
      continue;
    }
    // The ">" follows the song while the tone marks the middle row; the two part when the user
    // browses.
    std::string text = (row == spot.playing_row ? ">" : " ") + Decimal2(row);
    for (int ch = first; ch < first + fit.shown; ++ch) {
      uint8_t note, effect;
      CellAt(s, pattern, row, ch, note, effect);
      text += "|" + CellText(note, effect, fit.cell_width);
    }
    lines.push_back({Fit(text, width), row == spot.row ? Tone::kCurrentRow : Tone::kPlain});
  }
  std::string keys =
      "tab view  1-9 mute  !..( solo  0 all  l loop  [ ] seek  arrows browse  q quit";
  if (!c.following)
    keys = "browsing " + std::to_string(spot.order) + ":" + Decimal2(spot.row) +
           "  f follow  tab view  1-9 mute  !..( solo  0 all  q quit";
  // Put in front because Fit cuts from the end, and this hint matters just where the line is
  // short.
  if (fit.shown < opl::kOplChannels) keys = "< > channels  " + keys;
  lines.push_back({Fit(keys, width)});
  return lines;
}

std::vector<ScreenLine> InstrumentScreen(const ViewState& s, const ViewControl& c, int rows,
                                         int columns) {
  const size_t width = Width(columns);
  std::vector<ScreenLine> lines;
  lines.push_back({FileLineText(s, width)});
  lines.push_back({TimeLineText(s, width)});
  std::vector<ScreenLine> list;
  for (int i = 0; s.module != nullptr && i < hsc::kInstrumentCount; ++i) {
    // An instrument sounds when at least one channel that is keyed and not muted uses it.
    bool sounding = false;
    for (int ch = 0; ch < opl::kOplChannels; ++ch)
      sounding |= s.keyed[ch] && s.instruments[ch] == i && !((s.muted >> ch) & 1);
    for (const std::string& text : InstrumentLines(s.module, i))
      list.push_back(
          {Fit((sounding ? "* " : "  ") + text, width), sounding ? Tone::kLit : Tone::kPlain});
  }
  const int room = std::max(0, rows - 3);
  const int first =
      std::clamp(c.first_instrument_line, 0, std::max(0, static_cast<int>(list.size()) - room));
  for (int i = first; i < first + room && i < static_cast<int>(list.size()); ++i)
    lines.push_back(list[static_cast<size_t>(i)]);
  lines.push_back({Fit("tab view  arrows scroll  * sounding  q quit", width)});
  return lines;
}

}  // namespace

ChannelFit FitChannels(int columns) {
  const int width = static_cast<int>(Width(columns));
  // All nine wide cells need 3 + 9 * 10 = 93 columns, each cell having a "|" before it.
  const int wide_all = kRowLabelColumns + opl::kOplChannels * (kWideCell + 1);
  if (width >= wide_all) return {opl::kOplChannels, kWideCell};
  // The hidden-channel mark takes three columns more.
  const int fits = (width - kRowLabelColumns) / (kNarrowCell + 1);
  if (fits >= opl::kOplChannels) return {opl::kOplChannels, kNarrowCell};
  // At width 59, (59 - 3) / 8 = 7 cells would fit without the mark, but (59 - 6) / 8 = 6 are shown
  // with it. At least one channel is kept however narrow the screen; Fit then cuts the line.
  return {std::clamp((width - kRowLabelColumns - 3) / (kNarrowCell + 1), 1, opl::kOplChannels),
          kNarrowCell};
}

// Gives 0 for an empty list or no module too, so the result is usable as an index but does not
// prove that an entry exists.
int LastOrderIndex(const ViewState& s) {
  int last = 0;
  for (int i = 0; i < static_cast<int>(hsc::kOrderListEntries); ++i) {
    if (OrderEntry(s, i) == hsc::kOrderEnd) break;
    last = i;
  }
  return last;
}

void BrowseRows(ViewControl& c, const ViewState& s, int rows) {
  // The first browsing step starts from where the song is, not from where the user last browsed.
  if (c.following) {
    c.following = false;
    c.browse_order = s.order_index;
    c.browse_row = std::max(s.row, 0);
  }
  int row = c.browse_row + rows;
  int order = c.browse_order;
  const int last = LastOrderIndex(s);
  // Carries whole patterns into the order: row 3 moved by -8 is -5, then kRowsPerPattern - 5 one
  // entry earlier. At either end of the list the carry stops, and the clamp below holds the row at
  // the edge.
  while (row < 0 && order > 0) {
    --order;
    row += hsc::kRowsPerPattern;
  }
  while (row >= hsc::kRowsPerPattern && order < last) {
    ++order;
    row -= hsc::kRowsPerPattern;
  }
  c.browse_order = order;
  c.browse_row = std::clamp(row, 0, hsc::kRowsPerPattern - 1);
}

void BrowseToEdge(ViewControl& c, bool end) {
  c.following = false;
  c.browse_row = end ? hsc::kRowsPerPattern - 1 : 0;
}

std::vector<ScreenLine> ScreenLines(const ViewState& s, const ViewControl& c, int rows,
                                    int columns) {
  // The pattern needs its header, one row and the keys line, six rows in all; the instruments need
  // four. Below that ViewLines draws, which copes with fewer rows.
  if (c.mode == ViewMode::kPattern && rows >= kHeaderRows + 2)
    return PatternLines(s, c, rows, columns);
  if (c.mode == ViewMode::kInstruments && rows >= 4) return InstrumentScreen(s, c, rows, columns);
  std::vector<ScreenLine> lines;
  for (std::string& text : ViewLines(s, rows, columns)) lines.push_back({std::move(text)});
  return lines;
}

std::vector<std::string> ScreenText(const std::vector<ScreenLine>& lines, bool colour) {
  constexpr const char* kReset = "\x1b[0m";
  std::vector<std::string> out;
  for (const ScreenLine& line : lines) {
    std::string on;
    switch (line.tone) {
      case Tone::kPlain:
        break;
      case Tone::kHeading:
        on = colour ? "\x1b[1;36m" : "\x1b[1m";
        break;
      case Tone::kCurrentRow:
        on = colour ? "\x1b[30;46m" : "\x1b[7m";
        break;
      case Tone::kLit:
        on = colour ? "\x1b[1;33m" : "\x1b[1m";
        break;
    }
    std::string text = line.text;
    // The columns refer to the bare text, so it is split before codes are added. A range past the
    // end is left unlit, as TerminalDraw does. The reset after the lit part ends the line's tone
    // as well.
    if (line.lit_to > line.lit_from && line.lit_to <= text.size()) {
      const std::string lit = colour ? "\x1b[1;30;43m" : "\x1b[7m";
      text = text.substr(0, line.lit_from) + lit +
             text.substr(line.lit_from, line.lit_to - line.lit_from) + kReset +
             text.substr(line.lit_to);
    }
    out.push_back(on.empty() ? text : on + text + kReset);
  }
  return out;
}

bool ColourWanted(const char* term, const char* no_color) {
  // A NO_COLOR that is set and not empty decides before TERM is looked at.
  if (no_color != nullptr && *no_color != '\0') return false;
  if (term == nullptr) return false;
  // The terminals without colour: none named, "dumb", and the VT100 family.
  const std::string t = term;
  // Searching backwards from position 0 tests the prefix alone: "vt220" is refused, while a name
  // with "vt" further in is not.
  return !t.empty() && t != "dumb" && t.rfind("vt", 0) != 0;
}

}  // namespace hscplay
