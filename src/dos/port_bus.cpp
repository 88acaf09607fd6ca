// SPDX-License-Identifier: GPL-2.0-or-later
// The ports on the real PC: in and out, with the time the AdLib card needs
// after each write, and the main flow's samples of the keyboard and the
// retrace as safe points for a break.
#include "dos/devices.h"
#include "dos/services.h"
#include "dos/test_seam.h"
#include "pc/contract/ports.h"

namespace pc {

void OutPort(uint16_t port, uint8_t value) {
  dos::Out(port, value);
  if (port == kOplIndexPort || port == kOplDataPort) dos::AdlibSettle(port);
}

uint8_t InPort(uint16_t port) {
  uint8_t value = dos::In(port);
  if (port == kKeyboardDataPort || port == kInputStatusPort) {
    // The main flow's sampling, never an interrupt's: a safe point.
    dos::CheckBreak();
    if (port == kKeyboardDataPort) value = dos::SeamKeyboardSample(value);
  }
  return value;
}

}  // namespace pc
