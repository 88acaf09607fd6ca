// SPDX-License-Identifier: GPL-2.0-or-later
// DrawLens and RunLensScene: integer table look-ups only, no wait between
// frames.
#include "lens/lens_scene.h"

#include "lens/lens_table.h"
#include "pc/contract/display.h"
#include "pc/contract/keyboard.h"
#include "pc/contract/ports.h"
#include "video/keyboard_port.h"
#include "video/vga_hardware.h"
#include "video/video_services.h"

namespace lens {

namespace {

constexpr uint16_t kFrameBytes = sizeof(video::FrameBuffer);
constexpr int16_t kLensStartX = 30;
constexpr uint8_t kWaveStartIndex = 128;
constexpr int8_t kLensStepX = 2;
constexpr uint8_t kWaveIndexStep = 3;
constexpr int kPathTop = 15;     // path value 0 puts the square's top here
constexpr int kLeftTurn = 25;    // LensX below this turns the lens round
constexpr int kRightTurn = 295;  // LensX + 60 above this turns it round

}  // namespace

void DrawLens(video::FrameBuffer& work_screen, uint16_t x, uint16_t y) {
  const LensTable& table = GetLensTable();
  uint8_t* pixels = work_screen.pixels;
  for (int a = 0; a < kLensSize; ++a) {
    for (int b = 0; b < kLensSize; ++b) {
      pc::SpendLoopSteps(1);
      const int t = table[a * kLensSize + b];
      if (t == 0) continue;
      // The source lies t right and t up; the left-to-right pass reaches it
      // only later, so every source pixel is still the picture's own.
      const int tx = x + a, ty = y + b, sx = tx + t, sy = ty - t;
      if (tx >= video::kScreenColumns || ty >= video::kScreenRows || sx >= video::kScreenColumns ||
          sy < 0)
        continue;
      pixels[ty * video::kScreenColumns + tx] = pixels[sy * video::kScreenColumns + sx];
    }
  }
}

void RunLensScene(video::FrameBuffer& back_screen, video::FrameBuffer& work_screen,
                  const LensPath& path) {
  video::CopyScreen(pc::DisplayMemory(), back_screen.pixels, kFrameBytes);
  int16_t lens_x = kLensStartX;
  int8_t lens_step = kLensStepX;
  uint8_t wave_index = kWaveStartIndex;
  for (;;) {
    video::CopyScreen(back_screen.pixels, work_screen.pixels, kFrameBytes);
    DrawLens(work_screen, static_cast<uint16_t>(lens_x),
             static_cast<uint16_t>(path[wave_index] + kPathTop));
    wave_index = static_cast<uint8_t>(wave_index + kWaveIndexStep);
    lens_x = static_cast<int16_t>(lens_x + lens_step);
    if (lens_x < kLeftTurn || lens_x + kLensSize > kRightTurn)
      lens_step = static_cast<int8_t>(-lens_step);
    video::CopyScreen(work_screen.pixels, pc::DisplayMemory(), kFrameBytes);
    if (video::ReadScanCode() == pc::kScanEscMake) return;
  }
}

}  // namespace lens
