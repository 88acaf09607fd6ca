// SPDX-License-Identifier: GPL-2.0-or-later
// The palette and its fades. Each fade step computes all 768 values, waits
// for the end of a retrace, then uploads, so colours change as a frame starts.
#include "video/palette.h"

#include "video/vga_hardware.h"
#include "video/video_services.h"

namespace video {

namespace {

constexpr int kFadeSteps = 64;
constexpr int kEntries = 256;
constexpr uint8_t kFullComponent = 63;

}  // namespace

void SetPalette(const Palette& palette) {
  SelectDacWrite(0);
  for (uint8_t component : palette) WriteDac(component);
}

void SetPaletteByEntry(const Palette& palette) {
  for (int entry = 0; entry < kEntries; ++entry) {
    SelectDacWrite(static_cast<uint8_t>(entry));
    for (int c = 0; c < 3; ++c) WriteDac(palette[entry * 3 + c]);
  }
}

void GetPalette(Palette& palette) {
  SelectDacRead(0);
  for (uint8_t& component : palette) component = ReadDac();
}

void FadeToWhite() {
  Palette start, distance, step;
  GetPalette(start);
  for (size_t i = 0; i < start.size(); ++i) distance[i] = kFullComponent - start[i];
  for (int k = 1; k <= kFadeSteps; ++k) {
    for (size_t i = 0; i < step.size(); ++i)
      step[i] = static_cast<uint8_t>(distance[i] * k / kFadeSteps + start[i]);
    WaitRetrace();
    SetPalette(step);
  }
}

void FadeToBlack() {
  Palette start, step;
  GetPalette(start);
  for (int level = kFadeSteps - 1; level >= 0; --level) {
    for (size_t i = 0; i < step.size(); ++i)
      step[i] = static_cast<uint8_t>(start[i] * level / kFadeSteps);
    WaitRetrace();
    SetPalette(step);
  }
}

}  // namespace video
