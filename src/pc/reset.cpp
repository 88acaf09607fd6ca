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
