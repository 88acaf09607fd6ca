// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal view's lines.
#include "host/hscplay/view.h"

#include <wchar.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "host/hscplay/meter.h"
#include "host/hscplay/module_file.h"

namespace hscplay {
namespace {

// Makes the file, time, meter and keys lines, each fitted to a width in terminal columns. Text
// from outside is first split into cells by Cells, and measuring, cutting and eliding work on
// those, so no UTF-8 character is split and no control byte gets through. Lines made of fields
// shrink by dropping the least important one, and the file line shortens its name from the front.
// ViewLines puts the meter view together, while FileLineText and TimeLineText lend two of the
// lines to other screens.
constexpr size_t kWidestLine = 79;
constexpr size_t kShortestName = 8;  // columns a name keeps before the line drops its count
constexpr const char* kFieldGap = "   ";
constexpr const char* kElision = "...";

// The text as cells of one column each: printable ASCII, and the UTF-8
// sequences of printable characters from U+00A0 on; anything else a "?"
// (a terminal would act on control characters, C1 codes and stray bytes).
// CellColumns says how wide each is.
std::vector<std::string> Cells(const std::string& text) {
  std::vector<std::string> cells;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = byte(i);
    if (b >= 0x20 && b < 0x7F) {
      cells.emplace_back(1, text[i++]);
      continue;
    }
    // C0, C1 and F5 to FF cannot start a valid sequence, and a continuation byte cannot start one
    // either; they get length 0.
    const int length = b >= 0xC2 && b <= 0xDF   ? 2
                       : b >= 0xE0 && b <= 0xEF ? 3
                       : b >= 0xF0 && b <= 0xF4 ? 4
                                                : 0;
    // The length is checked against the end first, so the loop below does not read past the text.
    bool valid = length > 0 && i + static_cast<size_t>(length) <= text.size();
    // The mask keeps the lead byte's payload: C3 A9 gives 3, then 3 << 6 | 29h = E9h.
    uint32_t code = valid ? b & (0x7F >> length) : 0;
    for (int k = 1; valid && k < length; ++k) {
      valid = (byte(i + k) & 0xC0) == 0x80;
      code = code << 6 | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates, beyond U+10FFFF, and the C1 controls.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // `least` is indexed by length: E0 80 80 decodes to 0, under the 800h that three bytes must
    // reach, and is refused.
    valid = valid && code >= least[length] && code >= 0xA0 && !(code >= 0xD800 && code <= 0xDFFF) &&
            code <= 0x10FFFF;
    if (valid) {
      cells.push_back(text.substr(i, static_cast<size_t>(length)));
      i += static_cast<size_t>(length);
    } else {
      cells.emplace_back("?");
      // Only one byte is skipped, so a good character right after a broken sequence is still
      // found; a broken sequence may give several "?".
      ++i;
    }
  }
  return cells;
}

std::string Joined(const std::vector<std::string>& cells, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to; ++i) text += cells[i];
  return text;
}

// The columns a cell takes: two for the wide characters of East Asian
// scripts, as the C library's tables (in a UTF-8 locale) count them; one for
// every other.
size_t CellColumns(const std::string& cell) {
  // One and two bytes reach no further than U+07FF, before the wide scripts. Longer cells are
  // decoded without checks because Cells has validated them.
  if (cell.size() < 3) return 1;
  const auto b = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(cell[i]));
  };
  const uint32_t code = cell.size() == 3 ? (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F)
                                         : (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 |
                                               (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
  // A width of 0 or -1 from wcwidth counts as one column, so a line may come out shorter than its
  // width but not wider on that account.
  return ::wcwidth(static_cast<wchar_t>(code)) == 2 ? 2 : 1;
}

size_t Columns(const std::string& text) {
  size_t columns = 0;
  for (const std::string& cell : Cells(text)) columns += CellColumns(cell);
  return columns;
}

// As many whole cells from the front as fit in `width` columns.
std::string Cut(const std::string& text, size_t width) {
  std::string out;
  size_t columns = 0;
  for (const std::string& cell : Cells(text)) {
    columns += CellColumns(cell);
    if (columns > width) break;
    out += cell;
  }
  return out;
}

// The last columns, behind "...", when the whole is wider than `width`.
std::string ElideFront(const std::string& text, size_t width) {
  const std::vector<std::string> cells = Cells(text);
  // Joined from the cells even when it fits, so that unprintable bytes show as "?" here too.
  if (Columns(text) <= width) return Joined(cells, 0, cells.size());
  // Under three columns the dots themselves are cut. Otherwise the tail gets the rest:
  // "abcdefghijkl" in 10 columns becomes "...fghijkl".
  const size_t elision = std::min(width, std::string(kElision).size());
  size_t first = cells.size();
  for (size_t columns = elision; first > 0 && columns + CellColumns(cells[first - 1]) <= width;)
    columns += CellColumns(cells[--first]);
  return std::string(kElision, elision) + Joined(cells, first, cells.size());
}

// Parts of a line, in their order; the one with the lowest `keep` (the
// latest among equals) goes first when the line is too wide.
struct Field {
  std::string text;
  int keep;
};

// Each round joins the fields, measures the line and drops one field, so the loop ends at the
// latest with a single field, which Cut then shortens.
std::string FittedFields(std::vector<Field> fields, size_t width) {
  for (;;) {
    std::string line;
    for (const Field& f : fields) line += (line.empty() ? "" : kFieldGap) + f.text;
    if (Columns(line) <= width || fields.size() <= 1) return Cut(line, width);
    auto least = fields.begin();
    // The "<=" makes the latest of equal fields the one to go.
    for (auto f = fields.begin(); f != fields.end(); ++f)
      if (f->keep <= least->keep) least = f;
    fields.erase(least);
  }
}

std::string FileLine(const ViewState& s, size_t width) {
  const std::string packed = s.packed ? " (packed)" : "";
  const std::string count =
      "  [" + std::to_string(s.file_number) + "/" + std::to_string(s.file_count) + "]";
  // Tries the name with both notes, then without "(packed)", then alone. "  [1/3]" takes 7 columns
  // and needs a width of 15; with " (packed)" it is 16 and 24. The comparison also keeps the
  // unsigned subtraction from wrapping.
  for (const std::string& after : {packed + count, count}) {
    const size_t after_columns = Columns(after);
    if (width >= kShortestName + after_columns)
      return ElideFront(s.file, width - after_columns) + after;
  }
  return ElideFront(s.file, width);
}

std::string TimeLine(const ViewState& s, size_t width) {
  const std::string row = s.row < 0 ? "--" : std::to_string(s.row);
  const std::string order = s.position < 0 ? "--" : std::to_string(s.position + 1);
  // As the line narrows, speed goes first, then row, pattern, order, pass, loop and paused; the
  // time stays to the last. The position counts from 0 and is shown from 1.
  std::vector<Field> fields = {
      {FormatTime(s.elapsed_s) + " / " + FormatTime(s.length_s), 9},
      {"order " + order + "/" + std::to_string(s.entries), 4},
      {"pattern " + std::to_string(s.pattern), 2},
      {"row " + row, 1},
      {"speed " + std::to_string(s.speed), 0},
  };
  if (s.pass > 1) fields.push_back({"pass " + std::to_string(s.pass), 5});
  if (s.forever) fields.push_back({"[loop]", 6});
  if (s.paused) fields.push_back({"[paused]", 8});
  return FittedFields(fields, width);
}

std::string KeysLine(size_t width) {
  return FittedFields({{"space pause", 4}, {"<- -> order", 2}, {"n p file", 1}, {"q quit", 3}},
                      width);
}

// The unfilled part is drawn as dots, so the mark stands in the same column whatever the level.
std::string MeterLine(const ViewState& s, int channel, int bar_cells) {
  const int cells = MeterBarCells(s.peaks[channel], bar_cells);
  std::string bar(static_cast<size_t>(cells), '#');
  bar.append(static_cast<size_t>(bar_cells - cells), '.');
  const std::string mark = (s.soloed >> channel) & 1  ? " solo"
                           : (s.muted >> channel) & 1 ? " muted"
                                                      : "";
  return "  " + std::to_string(channel + 1) + " " + bar + mark;
}

}  // namespace

std::string Counted(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string FormatTime(double seconds) {
  // Written as a negated test so that NaN becomes 0 as well as negative times.
  if (!(seconds > 0)) seconds = 0;
  // Rounding comes before the split into minutes: 59.96 s is 600 tenths and shows as "1:00.0", not
  // "0:60.0". 3725.4 s is 37254 tenths and shows as "1:02:05.4".
  const long tenths = std::lround(seconds * 10);
  const long hours = tenths / 36000;
  const long minutes = tenths / 600 % 60;
  const double secs = static_cast<double>(tenths % 600) / 10.0;
  char text[32];
  if (hours > 0)
    std::snprintf(text, sizeof text, "%ld:%02ld:%04.1f", hours, minutes, secs);
  else
    std::snprintf(text, sizeof text, "%ld:%04.1f", minutes, secs);
  return text;
}

std::vector<std::string> ViewLines(const ViewState& s, int rows, int columns) {
  const size_t width = std::min(kWidestLine, columns > 1 ? static_cast<size_t>(columns - 1) : 0);
  constexpr int kMeterIndent = 4;  // "  1 "
  // May be negative on a very narrow terminal; the test for `meters` keeps such a value from
  // reaching MeterLine.
  const int bar_cells = std::min(kMeterBarCells, static_cast<int>(width) - kMeterIndent);
  const bool meters = rows >= kFullViewRows && bar_cells >= kNarrowestMeterBarCells;
  std::vector<std::string> lines;
  if (rows >= 2) lines.push_back(FileLine(s, width));
  // The time line is there at any height; the file line joins it from two rows and the keys from
  // three.
  lines.push_back(TimeLine(s, width));
  if (meters)
    for (int c = 0; c < opl::kOplChannels; ++c)
      lines.push_back(Cut(MeterLine(s, c, bar_cells), width));
  if (rows >= 3) lines.push_back(KeysLine(width));
  return lines;
}

// The width is the caller's and is not capped at kWidestLine as in ViewLines, so wider screens can
// use their full width.
std::string FileLineText(const ViewState& s, size_t width) {
  return FileLine(s, width);
}

std::string TimeLineText(const ViewState& s, size_t width) {
  return TimeLine(s, width);
}

std::string PlainStartLine(const ViewState& s) {
  // Holds just the numbers and the time; the name is joined as a string, so a long one is not cut
  // by the buffer.
  char line[200];
  std::snprintf(line, sizeof line, " [%d/%d], %s, ", s.file_number, s.file_count,
                FormatTime(s.length_s).c_str());
  return "playing " + ShownName(s.file) + (s.packed ? " (packed)" : "") + line +
         Counted(s.entries, "order entry", "order entries");
}

}  // namespace hscplay
