// SPDX-License-Identifier: GPL-2.0-or-later
// The video file keeps one picture per retrace: frames handed to it at
// chosen emulated times, read back from the lossless file.
#include "host/video/video_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/video/encoder_module.h"
#include "movie_reader.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace fs = std::filesystem;

namespace {

// One picture in one colour of four (red, green, blue, white), told apart
// again in what the file gives back.
constexpr char kColours[] = "RGBW";
constexpr uint8_t kDac[][3] = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 63}};

char ColourOf(uint32_t rgb) {
  const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  if (r > 128 && g > 128 && b > 128) return 'W';
  if (r > 128) return 'R';
  if (g > 128) return 'G';
  if (b > 128) return 'B';
  return '?';
}

struct Frame {
  double retraces;  // its emulated time, in retraces from the first frame
  char colour;
};

// The frames of `frames` into a lossless file stopped by hand (no end hold);
// the colours of the pictures it holds, one letter each.
std::string PicturesKept(const std::vector<Frame>& frames) {
  const fs::path dir =
      fs::temp_directory_path() / ("intro_video_file_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  pc::ResetMachine();
  host::VideoFileRequest request;
  request.path = (dir / "frames.avi").string();
  request.kind = host::VideoKind::kLossless;
  request.size = host::ChooseVideoFrameSize(host::VideoKind::kLossless, {}, {});
  EXPECT_TRUE(host::VideoFileOpen(request));

  std::vector<uint8_t> display(pc::kDisplayBytes), text(pc::kTextBytes), dac(pc::kDacBytes, 0);
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 3; ++k) dac[3 * (c + 1) + k] = kDac[c][k];
  const double period_ps = static_cast<double>(host::kVideoFrameRateDenominator) *
                           static_cast<double>(pc::kPsPerSecond) / host::kVideoFrameRateNumerator;
  for (const Frame& f : frames) {
    const auto index = static_cast<uint8_t>(std::string_view(kColours).find(f.colour) + 1);
    std::fill(display.begin(), display.end(), index);
    const pc::FrameView view{static_cast<pc::EmuTime>(std::llround(f.retraces * period_ps)),
                             pc::kModeGraphics13h, display.data(), text.data(), dac.data()};
    host::VideoFileAddFrame(view);
  }
  EXPECT_TRUE(host::VideoFileClose(host::VideoEnd::kStopped));

  std::string kept;
  MovieFacts facts;
  std::string error;
  std::vector<int16_t> sound;
  EXPECT_TRUE(ReadMovie(
      request.path, &facts,
      [&](int64_t, const std::vector<uint32_t>& rgb) { kept += ColourOf(rgb[rgb.size() / 2]); },
      &sound, &error))
      << error;
  fs::remove_all(dir);
  return kept;
}

// A frame that comes within the retrace of the one before it is not a
// picture of its own (the first of the retrace stays); one that comes
// whole retraces late repeats the picture before it for the retraces
// missed.
TEST(VideoFile, KeepsOnePicturePerRetrace) {
  struct Case {
    std::vector<Frame> frames;
    std::string kept;
  };
  const Case cases[] = {
      {{{0, 'R'}, {1, 'G'}, {2, 'B'}}, "RGB"},
      // The retrace missed after it repeats the first of its retrace.
      {{{0, 'R'}, {1, 'G'}, {1.3, 'B'}, {3, 'W'}}, "RGGW"},
      {{{0, 'R'}, {0.2, 'G'}, {0.45, 'B'}, {1, 'W'}}, "RW"},
      // Late by just under half a period is still its own retrace.
      {{{0, 'R'}, {1.45, 'G'}, {2, 'B'}}, "RGB"},
      {{{0, 'R'}, {3, 'G'}, {3.1, 'B'}}, "RRRG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    EXPECT_EQ(PicturesKept(c.frames), c.kept);
  }
}

}  // namespace
