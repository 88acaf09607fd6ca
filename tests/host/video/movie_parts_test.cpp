// SPDX-License-Identifier: GPL-2.0-or-later
// The writer's pieces without a run: the nearest-neighbour pictures of both
// modes at the sizes in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/picture/text_screen.h"
#include "host/video/frame_picture.h"
#include "pc/default_palettes.h"
#include "pc/vga.h"

namespace {

// Every pixel of the picture shows the source pixel its column and row map
// to; each source column (row) covers a run of whole pixels, all runs the
// same length or one apart.
void ExpectNearest(const host::FramePicture& p, const std::vector<uint32_t>& source, int sw,
                   int sh) {
  for (int y = 0; y < p.height_pixels; ++y)
    for (int x = 0; x < p.width_pixels; ++x) {
      const int sx = x * sw / p.width_pixels, sy = y * sh / p.height_pixels;
      ASSERT_EQ(p.rgb[static_cast<size_t>(y * p.width_pixels + x)],
                source[static_cast<size_t>(sy * sw + sx)])
          << x << "," << y << " at " << p.width_pixels << "x" << p.height_pixels;
    }
  for (auto [out, in] : {std::pair{p.width_pixels, sw}, {p.height_pixels, sh}}) {
    std::vector<int> runs(static_cast<size_t>(in), 0);
    for (int i = 0; i < out; ++i) ++runs[static_cast<size_t>(i * in / out)];
    const auto [lo, hi] = std::minmax_element(runs.begin(), runs.end());
    EXPECT_LE(*hi - *lo, 1) << out << " from " << in;
  }
}

TEST(FramePicture, BothModesScaleNearestNeighbourWithRunsOneApartAtMost) {
  std::vector<uint8_t> display(pc::kDisplayBytes), text(pc::kTextBytes);
  for (size_t i = 0; i < display.size(); ++i) display[i] = static_cast<uint8_t>(i * 7 + i / 320);
  for (size_t i = 0; i < text.size(); i += 2) {
    text[i] = static_cast<uint8_t>(0xB0 + i % 48);  // shades and line drawing: every dot counts
    text[i + 1] = static_cast<uint8_t>(i / 2 % 127 + 1);
  }
  const pc::DacPalette palette = pc::DefaultPalette13h();
  const uint8_t* dac = palette.data();
  std::vector<uint32_t> graphics(host::kGraphicsScreenPixels), screen(host::kTextScreenPixels);
  host::RenderGraphicsScreen(display.data(), dac, graphics.data());
  host::RenderTextScreen(text.data(), dac, screen.data(), nullptr);

  for (auto [w, h] : {std::pair{640, 400}, {1600, 1200}, {960, 720}, {320, 200}}) {
    host::FramePicture p;
    host::FramePictureInit(p, w, h);
    pc::FrameView frame{0, pc::kModeGraphics13h, display.data(), text.data(), dac};
    host::FramePictureDraw(p, frame);
    ExpectNearest(p, graphics, pc::kScreenWidth, pc::kScreenHeight);
    frame.mode = pc::kModeText03h;
    host::FramePictureDraw(p, frame);
    ExpectNearest(p, screen, host::kTextScreenWidthPixels, host::kTextScreenHeightPixels);
  }

  // At 640×400 a text cell is its first 8 dots, the ninth dropped.
  host::FramePicture p;
  host::FramePictureInit(p, 640, 400);
  host::FramePictureDraw(p, {0, pc::kModeText03h, display.data(), text.data(), dac});
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(p.rgb[static_cast<size_t>(y * 640 + x)],
                screen[static_cast<size_t>(y * 720 + x / 8 * 9 + x % 8)]);
}

}  // namespace
