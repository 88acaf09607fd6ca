// SPDX-License-Identifier: GPL-2.0-or-later
// Each port to the device that decodes it.
#include "pc/port_bus.h"

#include "pc/cost_model.h"
#include "pc/devices.h"

namespace pc {

void OutPort(uint16_t port, uint8_t value) {
  Spend(kCostPortAccess_ps);
  switch (port) {
    case kOplIndexPort:
      AdlibWriteIndex(value);
      break;
    case kOplDataPort:
      AdlibWriteData(value);
      break;
    case kDacReadIndexPort:
    case kDacWriteIndexPort:
    case kDacDataPort:
      VgaOutPort(port, value);
      break;
    default:
      break;
  }
}

uint8_t InPort(uint16_t port) {
  Spend(kCostPortAccess_ps);
  switch (port) {
    case kKeyboardDataPort:
      return KeyboardReadDataPort();
    case kOplIndexPort:
      return AdlibReadStatus();
    case kInputStatusPort:
    case kDacDataPort:
      return VgaInPort(port);
    default:
      return 0xFF;
  }
}

}  // namespace pc
