// Text memory as terminal output.
#include "host/picture/terminal_screen.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace host
