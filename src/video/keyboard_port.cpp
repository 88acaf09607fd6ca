// SPDX-License-Identifier: GPL-2.0-or-later
#include "video/keyboard_port.h"

#include "pc/contract/ports.h"

namespace video {

uint8_t ReadScanCode() {
  return pc::InPort(pc::kKeyboardDataPort);
}

}  // namespace video
