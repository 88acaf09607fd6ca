// SPDX-License-Identifier: GPL-2.0-or-later
// make_font on small unifont files: complete, with a wide glyph, with gaps.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cp437/cp437.h"

namespace {

namespace fs = std::filesystem;

constexpr char kNarrowA[] = "0000000018242442427E424242420000";  // unifont's "A"

class MakeFont : public ::testing::Test {
 protected:
  MakeFont() {
    std::string pattern = (fs::temp_directory_path() / "make_font_test_XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  ~MakeFont() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // One line for each code point of the code page, all showing kNarrowA, with
  // `replace` (code point, bits) swapped in and `leave_out` skipped.
  void WriteHex(uint32_t leave_out, uint32_t replace = 0, const std::string& bits = "") {
    std::ofstream out(dir_ / "font.hex");
    char cp[8];
    for (int ch = 0; ch < cp437::kCp437CharCount; ++ch) {
      const uint32_t code_point = cp437::kCp437ToUnicode[ch];
      if (code_point == leave_out) continue;
      std::snprintf(cp, sizeof cp, "%04X", code_point);
      out << cp << ':' << (code_point == replace ? bits : kNarrowA) << '\n';
    }
  }

  int Run() {
    const std::string command = std::string(MAKE_FONT_PATH) + " " + (dir_ / "font.hex").string() +
                                " " + (dir_ / "font.cpp").string() + " 2>" +
                                (dir_ / "stderr.txt").string();
    return WEXITSTATUS(std::system(command.c_str()));
  }

  std::string Read(const char* name) const {
    std::ifstream in(dir_ / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

TEST_F(MakeFont, WritesEveryGlyphWithNulAndSpaceBlank) {
  WriteHex(0xFFFFFF);
  ASSERT_EQ(Run(), 0) << Read("stderr.txt");
  const std::string source = Read("font.cpp");
  const std::string a =
      "{0x00, 0x00, 0x00, 0x00, 0x18, 0x24, 0x24, 0x42, 0x42, 0x7E, 0x42, 0x42, "
      "0x42, 0x42, 0x00, 0x00}";
  EXPECT_NE(source.find("/* 41 */ " + a), std::string::npos) << source.substr(0, 600);
  EXPECT_NE(source.find("/* FE */ " + a), std::string::npos);
  const std::string blank =
      "{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, "
      "0x00, 0x00, 0x00, 0x00, 0x00}";
  EXPECT_NE(source.find("/* 00 */ " + blank), std::string::npos);
  EXPECT_NE(source.find("/* 20 */ " + blank), std::string::npos);
}

// Sixteen pixels become eight, each pair lighting the pixel it becomes.
TEST_F(MakeFont, FoldsAWideGlyphAndSaysSo) {
  const std::string wide =
      "C000"
      "3000"
      "0C00"
      "0300"
      "00C0"
      "0030"
      "000C"
      "0003"
      "8000"
      "0001"
      "FFFF"
      "0000"
      "0000"
      "0000"
      "0000"
      "0000";
  WriteHex(0xFFFFFF, 0x2588, wide);
  ASSERT_EQ(Run(), 0) << Read("stderr.txt");
  EXPECT_NE(Read("font.cpp")
                .find("/* DB */ {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, "
                      "0x80, 0x01, 0xFF, 0x00"),
            std::string::npos)
      << Read("font.cpp");
  EXPECT_NE(Read("stderr.txt").find("U+2588"), std::string::npos);
}

TEST_F(MakeFont, FailsWithoutOutputOnAGapOrABadLine) {
  struct Case {
    uint32_t leave_out;
    uint32_t replace;
    const char* bits;
    const char* said;
  };
  const Case cases[] = {
      {0x2302, 0, "", "U+2302"},                                         // a missing glyph
      {0xFFFFFF, 0x263A, "00FF", "U+263A"},                              // too short
      {0xFFFFFF, 0x263A, "0000000018242442427E42424242000G", "U+263A"},  // not hex
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "font.cpp");
    WriteHex(c.leave_out, c.replace, c.bits);
    EXPECT_EQ(Run(), 1) << c.said;
    EXPECT_FALSE(fs::exists(dir_ / "font.cpp")) << c.said;
    EXPECT_NE(Read("stderr.txt").find(c.said), std::string::npos) << Read("stderr.txt");
  }
}

}  // namespace
