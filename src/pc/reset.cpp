// SPDX-License-Identifier: GPL-2.0-or-later
// The whole emulated PC back to power-on.
#include "pc/devices.h"
#include "pc/machine.h"

namespace pc {

void ResetMachine() {
  ResetClock();
  ResetVga();
  ResetKeyboard();
  ResetAdlib();
  ResetDos();
  ResetHeap();
}

}  // namespace pc
