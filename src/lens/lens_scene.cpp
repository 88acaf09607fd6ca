// DrawLens and RunLensScene: integer table look-ups only, no wait between
// frames.
#include "lens/lens_scene.h"

#include "lens/lens_table.h"
#include "pc/keyboard.h"
#include "pc/vga.h"
#include "video/vga_hardware.h"
#include "video/video_services.h"

namespace {

constexpr uint16_t kFrameBytes = sizeof(FrameBuffer);
constexpr int16_t kLensStartX = 30;
constexpr uint8_t kWaveStartIndex = 128;
constexpr int8_t kLensStepX = 2;
constexpr uint8_t kWaveIndexStep = 3;
constexpr int kPathTop = 15;     // path value 0 puts the square's top here
constexpr int kLeftTurn = 25;    // LensX below this turns the lens round
constexpr int kRightTurn = 295;  // LensX + 60 above this turns it round

}  // namespace

void DrawLens(FrameBuffer& work_screen, uint16_t x, uint16_t y) {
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
      if (tx >= kScreenColumns || ty >= kScreenRows || sx >= kScreenColumns || sy < 0) continue;
      pixels[ty * kScreenColumns + tx] = pixels[sy * kScreenColumns + sx];
    }
  }
}

void RunLensScene(FrameBuffer& back_screen, FrameBuffer& work_screen, const LensPath& path) {
  CopyScreen(pc::DisplayMemory(), back_screen.pixels, kFrameBytes);
  int16_t lens_x = kLensStartX;
  int8_t lens_step = kLensStepX;
  uint8_t wave_index = kWaveStartIndex;
  for (;;) {
    CopyScreen(back_screen.pixels, work_screen.pixels, kFrameBytes);
    DrawLens(work_screen, static_cast<uint16_t>(lens_x),
             static_cast<uint16_t>(path[wave_index] + kPathTop));
    wave_index = static_cast<uint8_t>(wave_index + kWaveIndexStep);
    lens_x = static_cast<int16_t>(lens_x + lens_step);
    if (lens_x < kLeftTurn || lens_x + kLensSize > kRightTurn)
      lens_step = static_cast<int8_t>(-lens_step);
    CopyScreen(work_screen.pixels, pc::DisplayMemory(), kFrameBytes);
    if (ReadScanCode() == pc::kScanEscMake) return;
  }
}
