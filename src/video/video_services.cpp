// SPDX-License-Identifier: GPL-2.0-or-later
// WaitRetrace busy-waits on the input status bit; CopyScreen is one string move.
#include "video/video_services.h"

#include "pc/contract/display.h"
#include "pc/contract/ports.h"
#include "video/vga_hardware.h"

namespace video {

void WaitRetrace() {
  while ((ReadInputStatus() & pc::kRetraceBit) == 0) {
  }
  while ((ReadInputStatus() & pc::kRetraceBit) != 0) {
  }
}

void CopyScreen(const void* source, void* destination, uint16_t count) {
  pc::CopyWords(source, destination, static_cast<uint16_t>(count / 2));
}

}  // namespace video
