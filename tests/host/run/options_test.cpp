// SPDX-License-Identifier: GPL-2.0-or-later
// The host's option parser on its own: numbers are taken only as plain
// decimals within their bounds, and a refusal names its option.
#include "host/run/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::optional<host::Options> Parse(std::vector<std::string> args, std::string* error) {
  args.insert(args.begin(), "intro");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return host::ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(Options, NumbersThatAreNotPlainDecimalsInRangeAreRefusedByName) {
  for (const char* option : {"--esc-at", "--esc-after-frames"}) {
    for (const char* value : {"", " 5", "5 ", "0x10", "+5", "-1", "1e3", "inf", "nan", "5s", ".",
                              "1.2.3", "99999999999999999999"}) {
      std::string error;
      EXPECT_FALSE(Parse({option, value}, &error)) << option << " '" << value << "'";
      EXPECT_EQ(error.rfind(option, 0), 0u) << error;
      EXPECT_NE(error.find(std::string("'") + value + "'"), std::string::npos) << error;
    }
  }
  for (auto [option, value] : {std::pair{"--esc-at", "1000000.5"},
                               {"--esc-after-frames", "0"},
                               {"--esc-after-frames", "70000001"},
                               {"--esc-after-frames", "9223372036854775807"},
                               {"--esc-after-frames", "2.5"}}) {
    std::string error;
    EXPECT_FALSE(Parse({option, value}, &error)) << option << " " << value;
    EXPECT_EQ(error.rfind(option, 0), 0u) << error;
  }
}

TEST(Options, NumbersInRangeAreTaken) {
  std::string error;
  for (auto [value, seconds] :
       {std::pair{"0", 0.0}, {"5", 5.0}, {"0.25", 0.25}, {"007", 7.0}, {"1000000", 1e6}}) {
    std::optional<host::Options> o = Parse({"--esc-at", value}, &error);
    ASSERT_TRUE(o) << value << ": " << error;
    EXPECT_EQ(o->esc_at_seconds, seconds);
  }
  for (auto [value, frames] : {std::pair{"1", 1L}, {"300", 300L}, {"70000000", 70'000'000L}}) {
    std::optional<host::Options> o = Parse({"--esc-after-frames", value}, &error);
    ASSERT_TRUE(o) << value << ": " << error;
    EXPECT_EQ(o->esc_after_frames, frames);
  }
}

// Outputs are one file when their names lead to one place (however spelt, or
// two links to one file) or one lies inside another's directory; apart, they
// are taken.
TEST(Options, OutputsThatWouldBeOneFileAreRefusedByName) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("intro_options_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "made.vgm") << "x";
  std::filesystem::create_hard_link(dir / "made.vgm", dir / "other.dro");
  const std::string d = dir.string();
  const std::string here = std::filesystem::current_path().string();
  struct Case {
    std::vector<std::string> args;
    bool refused;
  } cases[] = {
      {{"--vgm", "a", "--dro", "a"}, true},
      {{"--video", "q.avi", "--vgm", "q.avi"}, true},
      {{"--record", "a.avi", "--dro", "./a.avi"}, true},
      {{"--opl-log", here + "/x", "--vgm", "x"}, true},
      {{"--vgm", "sub/../x", "--dro", "x"}, true},
      {{"--vgm", d + "/made.vgm", "--dro", d + "/other.dro"}, true},
      {{"--record", "rec/", "--video", "rec/v.mp4"}, true},
      {{"--vgm", "rec/deeper/x.vgm", "--record", "rec"}, true},
      {{"--vgm", "a", "--dro", "b", "--opl-log", "c", "--record", "rec", "--video", "v.avi"},
       false},
      {{"--record", "rec", "--vgm", "rec2/x.vgm", "--dro", "rec.dro"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--headless");
    SCOPED_TRACE(::testing::PrintToString(args));
    std::string error;
    const std::optional<host::Options> o = Parse(args, &error);
    EXPECT_EQ(!o, c.refused) << error;
    if (!c.refused) continue;
    EXPECT_NE(error.find(c.args[0] + " " + c.args[1]), std::string::npos) << error;
    EXPECT_NE(error.find(c.args[2] + " " + c.args[3]), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

TEST(Options, DacIsOnOrOffAndOffByDefault) {
  const struct {
    std::vector<std::string> args;
    std::optional<host::ChipOutput> output;  // nullopt: refused, naming --dac
  } cases[] = {
      {{}, host::ChipOutput::kLinear},
      {{"--dac", "off"}, host::ChipOutput::kLinear},
      {{"--dac", "on"}, host::ChipOutput::kDac},
      {{"--dac", "On"}, std::nullopt},
      {{"--dac", "1"}, std::nullopt},
      {{"--dac", ""}, std::nullopt},
      {{"--dac"}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<host::Options> o = Parse(c.args, &error);
    const std::string shown = c.args.empty() ? "(none)" : c.args.back();
    if (!c.output) {
      EXPECT_FALSE(o) << shown;
      EXPECT_EQ(error.rfind("--dac ", 0), 0u) << error;
      continue;
    }
    ASSERT_TRUE(o) << shown << ": " << error;
    EXPECT_EQ(o->chip_output, *c.output) << shown;
  }
}

// What a refused or missing value says, word for word.
TEST(Options, ARefusedValueSaysWhatTheOptionTakes) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--esc-at", "x"}, "--esc-at takes a number of seconds from 0 to 1000000, not 'x'"},
      {{"--esc-after-frames", "0"},
       "--esc-after-frames takes a whole number of frames from 1 to 70000000, not '0'"},
      {{"--pace", "live"}, "--pace takes machine or frame, not live"},
      {{"--dac", "maybe"}, "--dac takes on or off, not maybe"},
      {{"--esc-at"}, "--esc-at needs a number of seconds"},
      {{"--esc-after-frames"}, "--esc-after-frames needs a number of frames"},
      {{"--video-scale"}, "--video-scale needs AxB"},
      {{"--video-size"}, "--video-size needs WxH"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error)) << c.message;
    EXPECT_EQ(error, c.message);
  }
}

// The video options are host/video's to read: the parser keeps their words
// as given, even those that the video writer refuses.
TEST(Options, VideoOptionsAreKeptAsGiven) {
  std::string error;
  std::optional<host::Options> o = Parse({}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_FALSE(o->video_path_given || o->video_scale_given || o->video_size_given);
  o = Parse({"--video-size", "", "--video", "show.mkv", "--video-scale", "9x1"}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->video_path_given && o->video_scale_given && o->video_size_given);
  EXPECT_EQ(o->video_path, "show.mkv");
  EXPECT_EQ(o->video_scale_text, "9x1");
  EXPECT_EQ(o->video_size_text, "");
}

// A value option given twice is a mistake to point out, not "the last one wins".
TEST(Options, AValueOptionGivenTwiceIsRefusedByName) {
  const struct {
    const char* twice;
    std::vector<std::string> args;
  } cases[] = {
      {"--video", {"--video", "a.avi", "--video", "b.avi"}},
      {"--pace", {"--pace", "frame", "--pace", "machine"}},
      {"--dac", {"--dac", "on", "--dac", "on"}},
      {"--esc-at", {"--esc-at", "1", "--mute", "--esc-at", "2"}},
      {"--esc-after-frames", {"--esc-after-frames", "5", "--esc-after-frames", "5"}},
      {"--record", {"--record", "a", "--record", "b"}},
      {"--opl-log", {"--opl-log", "a", "--opl-log", "b"}},
      {"--vgm", {"--vgm", "a", "--dro", "c", "--vgm", "b"}},
      {"--video-scale", {"--video", "a.avi", "--video-scale", "1x1", "--video-scale", "2x2"}},
      {"--video-size", {"--video", "a.mp4", "--video-size", "16x16", "--video-size", "32x32"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--headless");
    std::string error;
    EXPECT_FALSE(Parse(args, &error)) << c.twice;
    EXPECT_EQ(error.rfind(std::string(c.twice) + " is given twice", 0), 0u) << error;
  }
}

// So is a flag given twice (-h is --help); and the two flags that choose
// how the show is heard are alternatives.
TEST(Options, AFlagGivenTwiceOrBothHeadlessAndMuteAreRefused) {
  const struct {
    std::vector<std::string> args;
    const char* message;  // nullptr: taken
  } cases[] = {
      {{"--headless", "--headless"}, "--headless is given twice; give it once"},
      {{"--mute", "--pace", "frame", "--mute"}, "--mute is given twice; give it once"},
      {{"--help", "--help"}, "--help is given twice; give it once"},
      {{"-h", "--help"}, "--help is given twice; give it once"},
      {{"-h", "-h"}, "--help is given twice; give it once"},
      {{"--headless", "--mute"}, "--headless and --mute exclude each other"},
      {{"--mute", "--headless"}, "--headless and --mute exclude each other"},
      {{"--headless", "--help"}, nullptr},
      {{"--mute", "-h"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::string error;
    const std::optional<host::Options> o = Parse(c.args, &error);
    EXPECT_EQ(!o, c.message != nullptr) << error;
    if (c.message) {
      EXPECT_EQ(error, c.message);
    }
  }
}

}  // namespace
