// SPDX-License-Identifier: GPL-2.0-or-later
// The pattern and instrument screens against checked-in text at 80×24,
// 132×50 and 40×12, in colour and plain; and what the screens must always
// agree on: the row in the middle is the position line's, the order strip
// lights the entry played, browsing moves away and following comes back,
// hidden channels are marked.
#include "host/hscplay/tracker_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_contents.h"

namespace {

using hscplay::ScreenLine;
using hscplay::Tone;
using hscplay::ViewControl;
using hscplay::ViewMode;
using hscplay::ViewState;

// The intro's song at 0:02.4: order index 1 (pattern 1), row 15 just played,
// channel 4 muted, instruments 1 and 2 sounding.
ViewState SongAt(const std::vector<uint8_t>& song) {
  ViewState s;
  s.file = "song.hsc";
  s.elapsed_s = 2.4;
  s.length_s = 180.0;
  s.position = 1;
  s.entries = 34;
  s.order_index = 1;
  s.pattern = 1;
  s.row = 15;
  s.speed = 2;
  s.module = song.data();
  s.module_size = song.size();
  const float peaks[9] = {0, 0.5f, 0.3f, 0.2f, 0.1f, 0.05f, 0, 0, 0};
  for (int c = 0; c < 9; ++c) s.peaks[c] = peaks[c];
  s.muted = 1 << 3;
  s.instruments[1] = 1;
  s.instruments[2] = 2;
  s.instruments[3] = 2;
  s.keyed[1] = s.keyed[2] = s.keyed[3] = true;
  return s;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  // Escapes shown as "^[" so that the fixtures read as text.
  std::string shown;
  for (char c : text) shown += c == '\x1b' ? std::string("^[") : std::string(1, c);
  return shown;
}

class TrackerViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    song_ = test_support::FileBytes(INTRO_SONG_PATH);
    ASSERT_GT(song_.size(), 10'000u);
    state_ = SongAt(song_);
  }
  std::vector<uint8_t> song_;
  ViewState state_;
};

TEST_F(TrackerViewTest, ScreensEqualTheirFixtures) {
  struct Case {
    const char* name;
    ViewMode mode;
    int rows, columns;
    bool colour;
  } cases[] = {
      {"pattern_80x24", ViewMode::kPattern, 24, 80, false},
      {"pattern_80x24_colour", ViewMode::kPattern, 24, 80, true},
      {"pattern_132x50", ViewMode::kPattern, 50, 132, false},
      {"pattern_132x50_colour", ViewMode::kPattern, 50, 132, true},
      {"pattern_40x12", ViewMode::kPattern, 12, 40, false},
      {"pattern_40x12_colour", ViewMode::kPattern, 12, 40, true},
      {"instruments_80x24", ViewMode::kInstruments, 24, 80, false},
      {"instruments_80x24_colour", ViewMode::kInstruments, 24, 80, true},
  };
  const bool write = std::getenv("HSCPLAY_WRITE_FIXTURES") != nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewControl control;
    control.mode = c.mode;
    const std::vector<ScreenLine> lines = hscplay::ScreenLines(state_, control, c.rows, c.columns);
    EXPECT_EQ(lines.size(), static_cast<size_t>(c.rows));
    for (const ScreenLine& line : lines)
      EXPECT_LT(line.text.size(), static_cast<size_t>(c.columns));
    const std::string text = Joined(hscplay::ScreenText(lines, c.colour));
    const std::string path = std::string(HSCPLAY_FIXTURES) + "/" + c.name + ".txt";
    if (write) std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(text, test_support::FileText(path));
  }
}

// The row label of the line in the middle, and whether the playing mark is
// on it.
struct Middle {
  int row = -1;
  bool playing = false;
  std::string lit_entry;
};

Middle MiddleOf(const std::vector<ScreenLine>& lines) {
  Middle m;
  for (const ScreenLine& line : lines) {
    if (line.tone == Tone::kCurrentRow) {
      m.row = std::atoi(line.text.substr(1, 2).c_str());
      m.playing = line.text[0] == '>';
    }
    if (line.lit_to > line.lit_from)
      m.lit_entry = line.text.substr(line.lit_from + 1, line.lit_to - line.lit_from - 2);
  }
  return m;
}

TEST_F(TrackerViewTest, TheMiddleRowIsThePositionLinesUntilTheUserBrowses) {
  ViewControl control;
  control.mode = ViewMode::kPattern;
  for (int row : {0, 15, 40, 63}) {
    state_.row = row;
    const std::vector<ScreenLine> lines = hscplay::ScreenLines(state_, control, 24, 80);
    const Middle m = MiddleOf(lines);
    EXPECT_EQ(m.row, row);
    EXPECT_TRUE(m.playing);
    EXPECT_EQ(std::atoi(m.lit_entry.c_str()), state_.pattern) << m.lit_entry;
    EXPECT_NE(lines[1].text.find("row " + std::to_string(row)), std::string::npos);
  }
  state_.row = 15;
  // Twenty rows up from row 15 of entry 1 is row 59 of entry 0 (pattern 0).
  hscplay::BrowseRows(control, state_, -20);
  std::vector<ScreenLine> lines = hscplay::ScreenLines(state_, control, 24, 80);
  Middle m = MiddleOf(lines);
  EXPECT_EQ(m.row, 59);
  EXPECT_FALSE(m.playing);
  EXPECT_EQ(m.lit_entry, "00");
  EXPECT_EQ(lines.back().text.rfind("browsing 0:59", 0), 0u) << lines.back().text;
  // The song plays on meanwhile; the browsed spot stays.
  state_.row = 30;
  EXPECT_EQ(MiddleOf(hscplay::ScreenLines(state_, control, 24, 80)).row, 59);
  hscplay::BrowseRows(control, state_, -200);  // stops at the list's first row
  EXPECT_EQ(MiddleOf(hscplay::ScreenLines(state_, control, 24, 80)).row, 0);
  hscplay::BrowseToEdge(control, true);
  EXPECT_EQ(MiddleOf(hscplay::ScreenLines(state_, control, 24, 80)).row, 63);
  control.following = true;
  m = MiddleOf(hscplay::ScreenLines(state_, control, 24, 80));
  EXPECT_EQ(m.row, 30);
  EXPECT_TRUE(m.playing);
}

TEST_F(TrackerViewTest, ChannelsThatDoNotFitAreMarkedAndReachable) {
  struct Case {
    int columns;
    int shown;
    int first_channel;
    const char *left, *right;
  } cases[] = {
      {80, 9, 0, "   |1", "|9"},
      {40, 4, 0, "   |1", "|>>"},
      {40, 4, 2, "<< |3", "|>>"},
      {40, 4, 8, "<< |6", "|9"},  // as far right as it goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    EXPECT_EQ(hscplay::FitChannels(c.columns).shown, c.shown);
    ViewControl control;
    control.mode = ViewMode::kPattern;
    control.first_channel = c.first_channel;
    const std::string header = hscplay::ScreenLines(state_, control, 12, c.columns)[3].text;
    EXPECT_EQ(header.rfind(c.left, 0), 0u) << header;
    EXPECT_NE(header.find(c.right), std::string::npos) << header;
    EXPECT_EQ(header.find(">>") != std::string::npos, std::string(c.right) == "|>>") << header;
  }
}

TEST(TrackerColour, NoColorAndTerminalsWithoutColourGetThePlainView) {
  EXPECT_TRUE(hscplay::ColourWanted("xterm-256color", nullptr));
  EXPECT_TRUE(hscplay::ColourWanted("linux", ""));
  EXPECT_FALSE(hscplay::ColourWanted("xterm-256color", "1"));
  EXPECT_FALSE(hscplay::ColourWanted("dumb", nullptr));
  EXPECT_FALSE(hscplay::ColourWanted("vt100", nullptr));
  EXPECT_FALSE(hscplay::ColourWanted(nullptr, nullptr));
}

}  // namespace
