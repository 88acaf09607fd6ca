// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard as the window's keys reach it: a key of the host keyboard,
// named by its USB HID usage (the numbering SDL's scancodes use), becomes the
// scan code set 1 bytes an AT keyboard controller hands to port 60h
// (pc/contract/keyboard.h).
#pragma once

#include <cstdint>

#include "pc/contract/keyboard.h"

namespace host {

// The make code of one key. `extended` keys (the grey cursor block, right
// Ctrl and Alt, keypad Enter and /) send E0h before each make and break.
struct PcKey {
  uint8_t make = 0;  // 0: the key has no set-1 code and is not passed on
  bool extended = false;
};

// The set-1 key for a HID usage (0 for keys the PC keyboard does not have).
PcKey PcKeyForHidUsage(int hid_usage);

// The bytes a key sends going down (make) or coming up (make + 80h), prefix
// first; returns how many (0, 1 or 2) were written to out[2].
int ScanBytes(PcKey key, bool released, uint8_t out[2]);

}  // namespace host
