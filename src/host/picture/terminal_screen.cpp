// SPDX-License-Identifier: GPL-2.0-or-later
// Text memory to the controlling terminal.
#include "host/picture/terminal_screen.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "cp437/cp437.h"
#include "host/output/output_file.h"
#include "pc/vga.h"

namespace host {
namespace {

constexpr int kEndScreenFirstRow = 1;
constexpr int kEndScreenLastRow = 24;
constexpr uint8_t kAttributeForegroundMask = 0x0F;
constexpr uint8_t kAttributeBackgroundMask = 0x70;
constexpr uint8_t kAttributeBlinkBit = 0x80;
constexpr int kAttributeBackgroundShift = 4;
constexpr uint8_t kBrightBit = 0x08;
constexpr char kDevTty[] = "/dev/tty";

// The VGA's colour numbers are blue-green-red; ANSI's are red-green-blue.
constexpr int kVgaToAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendUtf8(std::string& out, uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

void AppendSgr(std::string& out, uint8_t attribute) {
  const int fg = attribute & kAttributeForegroundMask;
  const int bg = (attribute & kAttributeBackgroundMask) >> kAttributeBackgroundShift;
  out += "\x1b[0;";
  out += std::to_string((fg & kBrightBit ? 90 : 30) + kVgaToAnsiColour[fg & 7]);
  out += ';';
  out += std::to_string(40 + kVgaToAnsiColour[bg]);
  if (attribute & kAttributeBlinkBit) out += ";5";
  out += 'm';
}

bool IsPlainBlank(uint8_t ch, uint8_t attribute) {
  const bool shows_nothing = ch == 0x00 || ch == 0x20 || ch == 0xFF;
  return shows_nothing && (attribute & kAttributeBackgroundMask) == 0;
}

}  // namespace

std::string FormatTextRows(const uint8_t* text, int first_row, int last_row, int columns) {
  std::string out;
  for (int row = first_row; row <= last_row; ++row) {
    const uint8_t* cells = text + row * pc::kTextColumns * 2;
    int end = std::clamp(columns, 0, pc::kTextColumns);
    while (end > 0 && IsPlainBlank(cells[(end - 1) * 2], cells[(end - 1) * 2 + 1])) --end;
    int current_attribute = -1;
    for (int column = 0; column < end; ++column) {
      const uint8_t ch = cells[column * 2];
      const uint8_t attribute = cells[column * 2 + 1];
      if (attribute != current_attribute) {
        AppendSgr(out, attribute);
        current_attribute = attribute;
      }
      AppendUtf8(out, cp437::kCp437ToUnicode[ch]);
    }
    if (current_attribute >= 0) out += "\x1b[0m";
    out += "\r\n";
  }
  return out;
}

bool LeaveEndScreenInTerminal(const uint8_t* text) {
  const int fd = ::open(kDevTty, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  // A terminal that does not tell its width is taken as wide as the screen.
  winsize size = {};
  const int columns =
      ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : pc::kTextColumns;
  const std::string rows = FormatTextRows(text, kEndScreenFirstRow, kEndScreenLastRow, columns);
  const bool written = WriteAll(fd, rows.data(), rows.size()) == 0;
  ::close(fd);
  return written;
}

}  // namespace host
