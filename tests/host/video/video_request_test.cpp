// SPDX-License-Identifier: GPL-2.0-or-later
// A video's kind by its name, and the frame size each scale or size gives.
#include "host/video/video_request.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Takes the steps of a request one by one: a name gives the kind, a text gives a scale or size,
// and these together give the frame.
TEST(VideoRequest, KindsScalesAndSizes) {
  EXPECT_EQ(host::VideoKindOfPath("show.avi"), host::VideoKind::kLossless);
  // Only the ending of the last path component counts, in either case of letters; the .mp4 of the
  // directory does not.
  EXPECT_EQ(host::VideoKindOfPath("dir.mp4/SHOW.AVI"), host::VideoKind::kLossless);
  EXPECT_EQ(host::VideoKindOfPath("a/show.Mp4"), host::VideoKind::kH264);
  // An ending with no name before it, or with anything after it, gives no kind.
  for (const char* path : {"show.mkv", "show", "dir/.avi", "show.avi/", "show.mp4.part"})
    EXPECT_EQ(host::VideoKindOfPath(path), host::VideoKind::kNone) << path;

  host::VideoScale scale;
  // The choices below use the parsed scale, so a failed parse stops the test here. Each factor
  // works on its own axis: 320 x 3 = 960, 200 x 1 = 200.
  ASSERT_TRUE(host::ParseVideoScale("3x1", &scale));
  EXPECT_EQ(
      host::ChooseVideoFrameSize(host::VideoKind::kLossless, scale, std::nullopt).width_pixels,
      960);
  EXPECT_EQ(
      host::ChooseVideoFrameSize(host::VideoKind::kLossless, scale, std::nullopt).height_pixels,
      200);
  const host::VideoFrameSize avi = host::ChooseVideoFrameSize(host::VideoKind::kLossless, {}, {});
  EXPECT_EQ(avi.width_pixels, 640);
  EXPECT_EQ(avi.height_pixels, 400);
  const host::VideoFrameSize mp4 = host::ChooseVideoFrameSize(host::VideoKind::kH264, {}, {});
  EXPECT_EQ(mp4.width_pixels, 1600);
  EXPECT_EQ(mp4.height_pixels, 1200);
  host::VideoFrameSize size;
  ASSERT_TRUE(host::ParseVideoFrameSize("1920X1440", &size));
  EXPECT_EQ(host::ChooseVideoFrameSize(host::VideoKind::kH264, {}, size).width_pixels, 1920);
  // The whole text must match, so a sign, a space, a fraction or a third factor is refused; 0 and
  // 9 lie just outside the range.
  for (const char* bad :
       {"", "2", "2x", "x2", "0x1", "9x1", "1x9", "2x2 ", "+2x2", "2x2x2", "2.0x2"})
    EXPECT_FALSE(host::ParseVideoScale(bad, &scale)) << bad;
  // Odd width, odd height, below 16, above 4096, a number too large for 32 bits, and a wrong
  // separator.
  for (const char* bad : {"641x480", "640x481", "14x16", "4098x16", "99999999999x2", "640*480"})
    EXPECT_FALSE(host::ParseVideoFrameSize(bad, &size)) << bad;
}

}  // namespace
