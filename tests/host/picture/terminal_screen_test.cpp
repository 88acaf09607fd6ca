// SPDX-License-Identifier: GPL-2.0-or-later
// Text memory as terminal output.
#include "host/picture/terminal_screen.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "pc/vga.h"

namespace host {
namespace {

class TerminalScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < pc::kTextBytes; i += 2) {
      text_[i] = pc::kTextBlankChar;
      text_[i + 1] = pc::kTextBlankAttribute;
    }
  }
  void Put(int row, int column, uint8_t ch, uint8_t attribute) {
    text_[(row * pc::kTextColumns + column) * 2] = ch;
    text_[(row * pc::kTextColumns + column) * 2 + 1] = attribute;
  }
  uint8_t text_[pc::kTextBytes];
};

TEST_F(TerminalScreen, AttributesBecomeAnsiColours) {
  struct Case {
    uint8_t attribute;
    const char* sgr;
  };
  // VGA colour numbers run blue-green-red, ANSI ones red-green-blue.
  const Case cases[] = {
      {0x07, "0;37;40"}, {0x01, "0;34;40"}, {0x04, "0;31;40"},   {0x06, "0;33;40"},
      {0x03, "0;36;40"}, {0x0E, "0;93;40"}, {0x08, "0;90;40"},   {0x1F, "0;97;44"},
      {0x70, "0;30;47"}, {0x4C, "0;91;41"}, {0x8F, "0;97;40;5"}, {0xE1, "0;34;43;5"},
  };
  for (const Case& c : cases) {
    Put(0, 0, 'A', c.attribute);
    EXPECT_EQ(FormatTextRows(text_, 0, 0), std::string("\x1b[") + c.sgr + "mA\x1b[0m\r\n")
        << int{c.attribute};
  }
}

TEST_F(TerminalScreen, CodePage437BecomesUtf8) {
  Put(0, 0, 0xDB, 0x07);  // full block
  Put(0, 1, 0xC9, 0x07);  // box corner
  Put(0, 2, 0x82, 0x07);  // e acute
  Put(0, 3, 0x01, 0x07);  // the smiling face the VGA shows for 01h
  EXPECT_EQ(FormatTextRows(text_, 0, 0), "\x1b[0;37;40m\u2588\u2554\u00e9\u263a\x1b[0m\r\n");
}

TEST_F(TerminalScreen, BlanksOnBlackEndingARowAreLeftOut) {
  Put(0, 0, 'x', 0x07);
  Put(1, 79, ' ', 0x10);  // a blank on blue still shows
  EXPECT_EQ(FormatTextRows(text_, 0, 2), "\x1b[0;37;40mx\x1b[0m\r\n" +
                                             std::string("\x1b[0;37;40m") + std::string(79, ' ') +
                                             "\x1b[0;30;44m \x1b[0m\r\n" + "\r\n");
}

TEST_F(TerminalScreen, ColourChangesOnlyWhereTheAttributeDoes) {
  Put(3, 0, 'a', 0x1E);
  Put(3, 1, 'b', 0x1E);
  Put(3, 2, 'c', 0x2E);
  EXPECT_EQ(FormatTextRows(text_, 3, 3), "\x1b[0;93;44mab\x1b[0;93;42mc\x1b[0m\r\n");
}

// Cut at the width: the cells past it would wrap onto a line of their own.
TEST_F(TerminalScreen, ARowIsCutToTheWidthGiven) {
  for (int column = 0; column < pc::kTextColumns; ++column) Put(0, column, 'a' + column % 26, 0x1E);
  const std::string all = FormatTextRows(text_, 0, 0);
  const std::string cut = FormatTextRows(text_, 0, 0, 40);
  EXPECT_EQ(cut, "\x1b[0;93;44m" + all.substr(10, 40) + "\x1b[0m\r\n");
  EXPECT_EQ(FormatTextRows(text_, 0, 0, 200), all);
  EXPECT_EQ(FormatTextRows(text_, 0, 1, 0), "\r\n\r\n");
}

// The cells a line of terminal output shows: UTF-8 characters outside the
// colour sequences.
int ShownCells(const std::string& line) {
  int cells = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b') {
      i = line.find('m', i);
      continue;
    }
    cells += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 && line[i] != '\r';
  }
  return cells;
}

// Left in a terminal of 33 columns (a pseudo-terminal that is the
// controlling terminal of a child), no row is wider than it.
TEST_F(TerminalScreen, LeftInANarrowTerminalNoRowWraps) {
  for (int row = 0; row < pc::kTextRows; ++row)
    for (int column = 0; column < pc::kTextColumns; ++column) Put(row, column, 0xDB, 0x07);
  int master = -1, slave = -1;
  winsize size = {};
  size.ws_row = 30;
  size.ws_col = 33;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(master);
    const bool made_controlling = ::setsid() >= 0 && ::ioctl(slave, TIOCSCTTY, 0) == 0;
    ::_exit(made_controlling && LeaveEndScreenInTerminal(text_) ? 0 : 1);
  }
  ::close(slave);
  std::string out;
  char chunk[4096];
  for (;;) {  // until the child's end closes the terminal (EIO)
    const ssize_t n = ::read(master, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(chunk, static_cast<size_t>(n));
  }
  ::close(master);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<std::string> lines;
  for (size_t from = 0, at; (at = out.find('\n', from)) != std::string::npos; from = at + 1)
    lines.push_back(out.substr(from, at - from));
  ASSERT_EQ(lines.size(), 24u) << out;
  for (const std::string& line : lines) EXPECT_EQ(ShownCells(line), 33) << line;
}

}  // namespace
}  // namespace host
