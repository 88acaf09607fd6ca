// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal view's lines from a fixed player state, the keys from what
// ncurses' getch gives, and the option refusals.
#include <gtest/gtest.h>
// ncurses' key codes only; its macros would clash with the test's names.
#define NCURSES_NOMACROS
#include <curses.h>

#include <clocale>
#include <string>
#include <vector>

#include "host/hscplay/keys.h"
#include "host/hscplay/options.h"
#include "host/hscplay/view.h"

namespace {

using hscplay::Key;

// Several tests start from this state. Each call builds a new one, so a test can change its copy
// without touching the others. The packed flag keeps ViewState's default.
hscplay::ViewState FixedState() {
  hscplay::ViewState s;
  s.file = "music/song.hsc";
  s.file_number = 2;
  s.file_count = 3;
  // 62.54 s is one minute and 2.54 s, shown to a tenth as 1:02.5.
  s.elapsed_s = 62.54;
  s.length_s = 180.0;
  // Counted from zero, while the view counts from one: position 4 of 34 entries reads "order
  // 5/34". Pattern and row are shown with the numbers given here.
  s.position = 4;
  s.entries = 34;
  s.pattern = 12;
  s.row = 37;
  s.speed = 2;
  s.paused = true;
  // Linear peaks, in decibels 20*log10(peak): 0.0631 is about -24 dB and 0.001 is -60 dB, while
  // 2.0 lies above full scale.
  const float peaks[opl::kOplChannels] = {1.0f, 0.0f, 0.0631f, 2.0f, 0.001f, 0.5f, 0, 0, 0};
  for (int c = 0; c < opl::kOplChannels; ++c) s.peaks[c] = peaks[c];
  return s;
}

TEST(View, LaysOutTheLinesFromThePlayerState) {
  const std::vector<std::string> lines = hscplay::ViewLines(FixedState());
  // Two text lines, one meter for each channel and the key help. This is an ASSERT because the
  // checks below index the vector and would read past the end of a shorter one.
  ASSERT_EQ(lines.size(), 2u + opl::kOplChannels + 1u);
  EXPECT_EQ(lines[0], "music/song.hsc  [2/3]");
  EXPECT_EQ(lines[1], "1:02.5 / 3:00.0   order 5/34   pattern 12   row 37   speed 2   [paused]");
  const std::string full(hscplay::kMeterBarCells, '#');
  const std::string none(hscplay::kMeterBarCells, '.');
  EXPECT_EQ(lines[2], "  1 " + full);                                         // full swing
  EXPECT_EQ(lines[3], "  2 " + none);                                         // silent
  // On an even decibel scale, half of a 40-cell bar at -24 dB puts the floor at -48 dB. Measured
  // by amplitude, 0.0631 would fill only two or three cells.
  EXPECT_EQ(lines[4], "  3 " + std::string(20, '#') + std::string(20, '.'));  // -24 dB
  EXPECT_EQ(lines[5], "  4 " + full);  // two operators: clipped
  EXPECT_EQ(lines[6], "  5 " + none);  // -60 dB: below the floor
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
}

TEST(View, MarksThePackedFileAndTheTimeBeforeTheFirstRow) {
  hscplay::ViewState s = FixedState();
  // 104 characters, more than a line holds, so the name has to be cut at the front; its end, with
  // the extension, stays readable.
  s.file = std::string(100, 'x') + ".hsp";
  s.packed = true;
  // Before the first row there is no position or row. -1 must come out as "--", not as order 0 or
  // row -1, while the entry count stays.
  s.position = -1;
  s.row = -1;
  s.paused = false;
  s.elapsed_s = 0;
  // 3600 + 2 * 60 + 5 seconds: from an hour on, the time gains an hour field and its minutes two
  // digits, 1:02:05.0.
  s.length_s = 3725.0;
  const std::vector<std::string> lines = hscplay::ViewLines(s);
  EXPECT_EQ(lines[0].substr(0, 3), "...");
  EXPECT_NE(lines[0].find("xx.hsp (packed)  [2/3]"), std::string::npos);
  EXPECT_LE(lines[0].size(), 79u);
  EXPECT_EQ(lines[1], "0:00.0 / 1:02:05.0   order --/34   pattern 12   row --   speed 2");
}

// Columns as a terminal counts them: one per UTF-8 character.
size_t Columns(const std::string& line) {
  size_t columns = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped, so C3 A9 counts once, for its C3. A
  // wide character also counts as one here, so the test below does its own count.
  for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

// In a UTF-8 locale a wide character takes two columns: a name of them is
// shortened to the columns there are, not to as many characters.
TEST(View, WideCharactersTakeTwoColumns) {
  // Copied into a string, because a later setlocale call may overwrite the text this pointer leads
  // to.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  hscplay::ViewState s;
  s.file = "/music/";
  // 30 characters make 60 columns but 90 bytes, so counting columns, characters or bytes would
  // each cut the name at a different place.
  for (int i = 0; i < 30; ++i) s.file += "\u66f2";  // 曲, two columns wide
  s.file += ".hsc";
  const std::vector<std::string> lines = hscplay::ViewLines(s, 24, 40);
  // The locale belongs to the whole process: left as it is, it would carry over into the tests
  // that run after this one.
  std::setlocale(LC_CTYPE, before.c_str());
  size_t columns = 0, wide = 0;
  for (size_t i = 0; i < lines[0].size(); ++i) {
    const auto b = static_cast<unsigned char>(lines[0][i]);
    if ((b & 0xC0) == 0x80) continue;
    // A lead byte of E0 or above starts a sequence of three bytes or more. That marks the wide
    // characters in this name only; a euro sign also has three bytes but is narrow.
    const bool is_wide = b >= 0xE0;
    columns += is_wide ? 2 : 1;
    wide += is_wide;
  }
  EXPECT_LE(columns, 39u) << lines[0];
  // One column may stay empty, since half of a wide character cannot be shown; more than one would
  // mean the name was cut too short.
  EXPECT_GE(columns, 38u) << lines[0];
  EXPECT_GT(wide, 10u) << lines[0];
  EXPECT_EQ(lines[0].rfind("...", 0), 0u) << lines[0];
}

// Each case is one terminal size. In 46 columns 45 are usable: the second line with its pattern
// would take 52, so pattern, row and speed go, and the 39 columns up to "[paused]" stay. With 11
// rows the twelve lines do not fit, and the meters go all together, leaving three lines. With two
// rows the key help goes, with one row the file name too.
TEST(View, FitsTheTerminalDroppingMetersThenLinesThenParts) {
  struct Case {
    int rows, columns;
    std::vector<std::string> lines;  // "" : a meter line, not compared
  } cases[] = {
      {12,
       46,
       {"music/song.hsc  [2/3]", "1:02.5 / 3:00.0   order 5/34   [paused]", "", "", "", "", "", "",
        "", "", "", "space pause   <- -> order   n p file   q quit"}},
      {11,
       80,
       {"music/song.hsc  [2/3]",
        "1:02.5 / 3:00.0   order 5/34   pattern 12   row 37   speed 2   [paused]",
        "space pause   <- -> order   n p file   q quit"}},
      {5, 20, {".../song.hsc  [2/3]", "1:02.5 / 3:00.0", "space pause"}},
      {2, 16, {"...g.hsc  [2/3]", "1:02.5 / 3:00.0"}},
      {1, 12, {"1:02.5 / 3:"}},
      {1, 1, {""}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = hscplay::ViewLines(FixedState(), c.rows, c.columns);
    const std::string size = std::to_string(c.rows) + "x" + std::to_string(c.columns);
    ASSERT_EQ(lines.size(), c.lines.size()) << size;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!c.lines[i].empty()) {
        EXPECT_EQ(lines[i], c.lines[i]) << size;
      }
      // Strictly less, so the last column stays free. For the 1x1 case this is the real check: its
      // expected "" is skipped above, and fewer than one column means an empty line.
      EXPECT_LT(Columns(lines[i]), static_cast<size_t>(c.columns)) << size << ": " << lines[i];
    }
  }
  // Meters as wide as the terminal lets them, from the narrowest bar on.
  EXPECT_EQ(hscplay::ViewLines(FixedState(), 12, 30)[2], "  1 " + std::string(25, '#'));
  // There are rows enough, but 11 usable columns less 4 for the label leave 7 cells, too few for a
  // bar, so the meters are dropped as if rows were short.
  EXPECT_EQ(hscplay::ViewLines(FixedState(), 12, 12).size(), 3u);
}

TEST(View, ShowsWhatATerminalWouldActOnAsQuestionMarks) {
  // The literal below is in two parts because a hex escape takes every hex digit after it: "\xaf"
  // followed directly by b would be read as one escape.
  hscplay::ViewState s = FixedState();
  // Escape, a C1 control (CSI), a stray byte, an overlong slash; then letters kept.
  s.file =
      "a\x1b[2J\xc2\x9b\xff\xc0\xaf"
      "b\xc3\xa9\xe2\x82\xac.hsc";
  // One question mark for each refused byte, not for each character: C2 9B, FF and C0 AF give
  // five. The two-byte and three-byte letters pass unchanged.
  EXPECT_EQ(hscplay::ViewLines(s)[0], "a?[2J?????b\xc3\xa9\xe2\x82\xac.hsc  [2/3]");
  // Shortened at the front, whole characters only.
  s.file.clear();
  for (int i = 0; i < 100; ++i) s.file += "\xc3\xa9";
  const std::string line = hscplay::ViewLines(s, 24, 30)[0];
  // 29 usable columns less 3 for the dots and 7 for "  [2/3]" leave 19 characters of two bytes
  // each. A cut counted in bytes could split one.
  EXPECT_EQ(line, "..." + s.file.substr(0, 2 * 19) + "  [2/3]");
}

// The line a song gets when standard output is not a terminal shows the name
// escaped (it is often read in a terminal later), and one entry singular.
TEST(View, ThePlainLineShowsTheNameEscaped) {
  hscplay::ViewState s = FixedState();
  s.file = "a\x1b]0;x\x07\xc2\x9b\xff\xc3\xa9.hsc";
  s.entries = 1;
  // Refused bytes become \xNN here, so the name can still be told from others, where the view
  // would show only question marks. Valid UTF-8 stays as it is.
  EXPECT_EQ(hscplay::PlainStartLine(s),
            "playing a\\x1B]0;x\\x07\\xC2\\x9B\\xFF\xc3\xa9.hsc [2/3], 3:00.0, 1 order entry");
  s.entries = 2;
  s.packed = true;
  EXPECT_TRUE(hscplay::PlainStartLine(s).ends_with(".hsc (packed) [2/3], 3:00.0, 2 order entries"))
      << hscplay::PlainStartLine(s);
}

// What getch gives, as the player's keys: characters, and ncurses' codes for
// the cursor and paging keys.
TEST(Keys, TakesWhatGetchGives) {
  struct Case {
    const char* name;
    // int, not char: ncurses' KEY_ codes lie above the range of a character.
    std::vector<int> codes;
    std::vector<Key> keys;
  } cases[] = {
      {"space, orders",
       {' ', KEY_LEFT, KEY_RIGHT},
       {Key::kPause, Key::kPreviousOrder, Key::kNextOrder}},
      {"files and quit",
       {'n', 'p', 'q', 'Q', 0x1b},
       {Key::kNextFile, Key::kPreviousFile, Key::kQuit, Key::kQuit, Key::kQuit}},
      {"Ctrl+C, Ctrl+Z", {0x03, 0x1a}, {Key::kInterrupt, Key::kStop}},
      {"browsing, Home and End as an xterm's keypad sends them too",
       {KEY_UP, KEY_DOWN, KEY_PPAGE, KEY_NPAGE, KEY_HOME, KEY_END, KEY_FIND, KEY_SELECT},
       {Key::kRowUp, Key::kRowDown, Key::kPageUp, Key::kPageDown, Key::kHome, Key::kEnd, Key::kHome,
        Key::kEnd}},
      {"views, loop, follow, channels across",
       {'\t', 'l', 'f', '\n', '<', '>'},
       {Key::kNextView, Key::kToggleLoop, Key::kFollow, Key::kFollow, Key::kChannelsLeft,
        Key::kChannelsRight}},
      {"seeks by time and by row",
       {'[', ']', '{', '}'},
       {Key::kSeekBack, Key::kSeekForward, Key::kRowBack, Key::kRowForward}},
      {"mute 1 and 9, solo 1 and 9, unmute all",
       {'1', '9', '!', '(', '0'},
       {Key::kMute1, Key::kMute9, Key::kSolo1, Key::kSolo9, Key::kUnmuteAll}},
      {"other codes do nothing", {KEY_DC, KEY_IC, 'x', 0, KEY_F(1), 0x1c}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Key> keys;
    for (int code : c.codes) {
      Key key;
      // key has no value until KeyOf returns true, so it is read only then. Refused codes add
      // nothing, which is why the last case expects an empty list.
      if (hscplay::KeyOf(code, key)) keys.push_back(key);
    }
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

// Numbers must be plain decimals: no blank, sign, hex, exponent or bare point. 3600.5 and 101 are
// well formed but too large. Options that exclude each other and options given twice are refused
// too.
TEST(Options, RefusesBadValuesNamingTheOption) {
  struct Case {
    std::vector<const char*> args;
    const char* named;
  } cases[] = {
      {{"--seconds", "", "a.hsc"}, "--seconds"},
      {{"--seconds", " 5", "a.hsc"}, "--seconds"},
      {{"--seconds", "0x10", "a.hsc"}, "--seconds"},
      {{"--seconds", "1e3", "a.hsc"}, "--seconds"},
      {{"--seconds", "-5", "a.hsc"}, "--seconds"},
      {{"--seconds", "0", "a.hsc"}, "--seconds"},
      {{"--seconds", "3600.5", "a.hsc"}, "--seconds"},
      {{"--seconds", "5.", "a.hsc"}, "--seconds"},
      {{"--loops", "0", "a.hsc"}, "--loops"},
      {{"--loops", "+2", "a.hsc"}, "--loops"},
      {{"--loops", "101", "a.hsc"}, "--loops"},
      {{"--wav", "", "a.hsc"}, "--wav"},
      {{"--vgm", "", "a.hsc"}, "--vgm"},
      {{"a.hsc", "--dro"}, "--dro"},
      {{"--loud", "a.hsc"}, "--loud"},
      {{"--info", "--wav", "x.wav", "a.hsc"}, "--info"},
      {{"--paused", "--wav", "x.wav", "a.hsc"}, "--paused"},
      {{"--paused", "--info", "a.hsc"}, "--paused"},
      {{"--paused", "--paused", "a.hsc"}, "--paused"},
      {{"--dac", "yes", "a.hsc"}, "--dac"},
      {{"--dac", "ON", "a.hsc"}, "--dac"},
      {{"--dac", "on", "--dac", "off", "a.hsc"}, "--dac"},
  };
  for (const Case& c : cases) {
    // ParseOptions expects the program's name first, as main gets it.
    std::vector<const char*> argv = {"hscplay"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    hscplay::Options options;
    std::string error;
    EXPECT_FALSE(hscplay::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error))
        << c.named;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

TEST(Options, TakesStrictNumbersAndFiles) {
  // After "--" an argument is a file even if it starts with dashes, so "--b.hsc" is not refused as
  // an unknown option.
  const char* argv[] = {"hscplay", "--seconds", "12.5", "a.hsc", "--", "--b.hsc"};
  hscplay::Options options;
  std::string error;
  ASSERT_TRUE(hscplay::ParseOptions(6, argv, options, error)) << error;
  EXPECT_DOUBLE_EQ(options.seconds, 12.5);
  EXPECT_EQ(options.files, (std::vector<std::string>{"a.hsc", "--b.hsc"}));
  EXPECT_FALSE(hscplay::Renders(options));
  EXPECT_EQ(options.output, host::ChipOutput::kLinear);
  const char* loops[] = {"hscplay", "--loops", "3", "a.hsc"};
  // A new Options for each parse, so no value from the one before can make a check pass.
  hscplay::Options looped;
  ASSERT_TRUE(hscplay::ParseOptions(4, loops, looped, error)) << error;
  EXPECT_EQ(looped.loops, 3);
  const char* dac[] = {"hscplay", "--dac", "on", "a.hsc"};
  hscplay::Options through_dac;
  ASSERT_TRUE(hscplay::ParseOptions(4, dac, through_dac, error)) << error;
  EXPECT_EQ(through_dac.output, host::ChipOutput::kDac);
}

}  // namespace
