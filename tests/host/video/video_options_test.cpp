// SPDX-License-Identifier: GPL-2.0-or-later
// The command line's video options read into a request: what each refusal
// says, word for word, and the file and frame size each accepted line asks
// for.
#include "host/video/video_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The options of `args`, which the parser itself takes.
host::Options Parsed(std::vector<std::string> args) {
  // A program name goes in first, as in a real argv. It must go in before the loop below takes
  // pointers, since inserting moves the strings and would leave those pointers stale.
  args.insert(args.begin(), "intro");
  std::vector<char*> argv;
  // By reference, so that each pointer leads into a string of args, which lives until the parse is
  // over; a copy would be gone after its turn of the loop.
  for (std::string& a : args) argv.push_back(a.data());
  std::string error;
  const std::optional<host::Options> o =
      host::ParseOptions(static_cast<int>(argv.size()), argv.data(), &error);
  // EXPECT, not ASSERT, because ASSERT returns without a value and this function has one to
  // return. A line the parser refuses fails the test here and goes on as default options.
  EXPECT_TRUE(o) << error;
  return o.value_or(host::Options{});
}

// Each line passes the parser and is refused only by ReadVideoRequest, so these are faults of
// value or of combination. An empty value counts as given: it gets the message about its form,
// with '' quoted, and is not taken for a missing option.
TEST(VideoOptions, ABadRequestIsRefusedWithItsOwnMessage) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--headless", "--video", "show.mkv"},
       "--video takes a name ending in .avi (lossless) or .mp4 (H.264), not 'show.mkv'"},
      {{"--headless", "--video", ""},
       "--video takes a name ending in .avi (lossless) or .mp4 (H.264), not ''"},
      // A value that is none comes before the options it lacks.
      {{"--video-scale", "9x1"}, "--video-scale takes AxB, whole factors from 1 to 8, not '9x1'"},
      {{"--headless", "--video", "a.avi", "--video-scale", ""},
       "--video-scale takes AxB, whole factors from 1 to 8, not ''"},
      {{"--video-size", "15x16"},
       "--video-size takes WxH, even numbers of pixels from 16 to 4096, not '15x16'"},
      {{"--headless", "--video-size", "640x480"}, "--video-scale and --video-size need --video"},
      {{"--mute", "--video", "a.avi"},
       "--video needs --headless (in the window, Alt+F5 records a video)"},
      {{"--help", "--video", "a.avi"},
       "--video needs --headless (in the window, Alt+F5 records a video)"},
      {{"--headless", "--pace", "frame", "--video", "a.avi"},
       "--video needs --pace machine: a frame at every retrace"},
      {{"--headless", "--video", "a.mp4", "--video-scale", "2x2"},
       "--video-scale is for .avi files; an .mp4 takes --video-size"},
      {{"--headless", "--video", "a.avi", "--video-size", "640x480"},
       "--video-size is for .mp4 files; an .avi takes --video-scale"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::string error;
    // The error string is new for each case, so a message left by an earlier one cannot satisfy
    // the comparison.
    EXPECT_FALSE(host::ReadVideoRequest(Parsed(c.args), &error));
    EXPECT_EQ(error, c.message);
  }
}

// No --video is a success too: kind kNone, an empty path and a 0 by 0 frame. The scale multiplies
// a 320x200 picture, so 3x1 gives 960 by 200 and the 640x400 default equals 2x2. The last case
// shows that the order of the options does not matter.
TEST(VideoOptions, AnAcceptedRequestNamesTheFileItsKindAndFrameSize) {
  const struct {
    std::vector<std::string> args;
    const char* path;
    host::VideoKind kind;
    int width, height;
  } cases[] = {
      {{"--mute"}, "", host::VideoKind::kNone, 0, 0},
      {{"--headless", "--video", "out/a.avi"}, "out/a.avi", host::VideoKind::kLossless, 640, 400},
      {{"--headless", "--video", "a.AVI", "--video-scale", "3x1"},
       "a.AVI",
       host::VideoKind::kLossless,
       960,
       200},
      {{"--headless", "--video", "a.mp4"}, "a.mp4", host::VideoKind::kH264, 1600, 1200},
      {{"--video-size", "1920x1440", "--video", "a.mp4", "--headless"},
       "a.mp4",
       host::VideoKind::kH264,
       1920,
       1440},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::string error;
    const std::optional<host::VideoRequest> r = host::ReadVideoRequest(Parsed(c.args), &error);
    // ASSERT ends the test before an empty optional is dereferenced below; the cases after it are
    // then not run.
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->path, c.path);
    EXPECT_EQ(r->kind, c.kind);
    EXPECT_EQ(r->size.width_pixels, c.width);
    EXPECT_EQ(r->size.height_pixels, c.height);
  }
}

}  // namespace
