// The terminal view's lines.
#include "view.h"

#include <cmath>
#include <cstdio>

#include "meter.h"

namespace hscplay {

std::string FormatTime(double seconds) {
  if (!(seconds > 0)) seconds = 0;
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

std::vector<std::string> ViewLines(const ViewState& s) {
  std::vector<std::string> lines;
  char line[160];
  std::string name = s.file;
  constexpr size_t kNameColumns = 56;
  if (name.size() > kNameColumns) name = "..." + name.substr(name.size() - (kNameColumns - 3));
  std::snprintf(line, sizeof line, "%s%s  [%d/%d]", name.c_str(), s.packed ? " (packed)" : "",
                s.file_number, s.file_count);
  lines.push_back(line);
  std::string row = s.row < 0 ? "--" : std::to_string(s.row);
  std::string order = s.position < 0 ? "--" : std::to_string(s.position + 1);
  std::snprintf(line, sizeof line, "%s / %s   order %s/%d   pattern %d   row %s   speed %d%s",
                FormatTime(s.elapsed_s).c_str(), FormatTime(s.length_s).c_str(), order.c_str(),
                s.entries, s.pattern, row.c_str(), s.speed, s.paused ? "   [paused]" : "");
  lines.push_back(line);
  for (int c = 0; c < opl::kOplChannels; ++c) {
    const int cells = MeterBarCells(s.peaks[c], kMeterBarCells);
    std::string bar(static_cast<size_t>(cells), '#');
    bar.append(static_cast<size_t>(kMeterBarCells - cells), '.');
    std::snprintf(line, sizeof line, "  %d %s", c + 1, bar.c_str());
    lines.push_back(line);
  }
  lines.push_back("space pause   <- -> order   n p file   q quit");
  return lines;
}

std::string PlainStartLine(const ViewState& s) {
  char line[200];
  std::snprintf(line, sizeof line, "playing %s%s [%d/%d], %s, %d order entries", s.file.c_str(),
                s.packed ? " (packed)" : "", s.file_number, s.file_count,
                FormatTime(s.length_s).c_str(), s.entries);
  return line;
}

std::string RedrawText(const std::vector<std::string>& lines, int lines_drawn_before) {
  std::string out;
  if (lines_drawn_before > 0) out += "\r\x1b[" + std::to_string(lines_drawn_before) + "A";
  for (const std::string& l : lines) out += l + "\x1b[K\n";
  return out;
}

}  // namespace hscplay
