// SPDX-License-Identifier: GPL-2.0-or-later
// The page's canvas gets the window's pixels, in its own byte order.
#include "host/web/canvas_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "host/live/screen/frame_pixels.h"
#include "host/picture/text_screen.h"
#include "pc/vga.h"

namespace {

// Fills a frame with repeatable pseudo-random bytes, draws it once as the window's pixels and once
// as the canvas's, and compares the two. This is done in graphics and text mode, with the cursor
// flag off and on, so the window's output serves as the reference and no colours are written down
// here.
std::unique_ptr<host::FrameCopy> SomeFrame(uint8_t mode) {
  auto frame = std::make_unique<host::FrameCopy>();
  frame->time = 0;
  frame->mode = mode;
  uint32_t seed = 12345;
  const auto next = [&seed] {
    // Takes bits 16 to 23, because the low bits of such a generator repeat after a short cycle.
    return static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  };
  for (uint8_t& b : frame->display) b = next();
  for (uint8_t& b : frame->text) b = next();
  // DAC components have six bits.
  for (uint8_t& b : frame->dac) b = next() & 0x3F;
  return frame;
}

TEST(CanvasPixels, AreTheWindowsPixelsAsRgbaBytes) {
  for (const uint8_t mode : {pc::kModeGraphics13h, pc::kModeText03h}) {
    for (const bool cursor : {false, true}) {
      const auto frame = SomeFrame(mode);
      std::vector<uint32_t> rgb(host::kTextScreenPixels), canvas(host::kTextScreenPixels);
      int width = 0, height = 0, canvas_width = 0, canvas_height = 0;
      host::FramePixels(*frame, cursor, rgb, &width, &height);
      host::CanvasPixels(*frame, cursor, canvas.data(), &canvas_width, &canvas_height);
      ASSERT_EQ(canvas_width, width);
      ASSERT_EQ(canvas_height, height);
      for (int i = 0; i < width * height; ++i) {
        uint8_t bytes[4];
        // Compared as bytes in memory, so the order holds whatever the machine's endianness:
        // 0x123456 must become 12h, 34h, 56h, FFh.
        std::memcpy(bytes, &canvas[i], 4);
        const uint32_t p = rgb[i];
        const uint8_t expected[4] = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                     static_cast<uint8_t>(p), 0xFF};
        ASSERT_EQ(std::memcmp(bytes, expected, 4), 0) << "mode " << int{mode} << " pixel " << i;
      }
    }
  }
}

}  // namespace
