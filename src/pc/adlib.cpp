// SPDX-License-Identifier: GPL-2.0-or-later
// The AdLib card's ports, handing each register write to the listeners.
#include "pc/adlib.h"

#include "pc/clock.h"
#include "pc/devices.h"

namespace pc {
namespace {

struct AdlibState {
  uint8_t selected_register = 0;
};
AdlibState g_adlib;

}  // namespace

void AdlibWriteIndex(uint8_t reg) {
  g_adlib.selected_register = reg;
}

void AdlibWriteData(uint8_t value) {
  TellOplListeners(Now(), g_adlib.selected_register, value);
}

uint8_t AdlibReadStatus() {
  return kAdlibStatusIdle;
}

void ResetAdlib() {
  g_adlib = AdlibState{};
}

}  // namespace pc
