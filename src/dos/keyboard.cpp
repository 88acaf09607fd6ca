// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard's interrupt on the real PC (INT 9): it only watches for
// Ctrl+C and Ctrl+Break and asks for a break; the BIOS takes the key.
#include "pc/contract/keyboard.h"

#include "dos/bridge.h"
#include "dos/services.h"
#include "pc/contract/ports.h"

namespace dos {
namespace {

using pc::kScanBreakAfterPrefix;
using pc::kScanBreakBit;
using pc::kScanCMake;
using pc::kScanCtrlMake;
using pc::kScanExtendedPrefix;
using pc::kScanPauseLast;
using pc::kScanPausePrefix;

// What the keyboard sent so far, for Ctrl+C and Ctrl+Break.
struct KeyboardState {
  bool ctrl_down;
  bool after_e0;
  uint8_t e1_bytes_left;
  bool e1_with_ctrl;
};
KeyboardState g_keyboard;

}  // namespace
}  // namespace dos

extern "C" void DosOnKeyboard() {
  using namespace dos;
  KeyboardState& m = g_keyboard;
  const uint8_t code = In(pc::kKeyboardDataPort);  // not InPort: no break check here
  if (m.e1_bytes_left > 0) {                       // E1 1D 45 and its release E1 9D C5
    --m.e1_bytes_left;
    if (m.e1_bytes_left == 0 && code == kScanPauseLast && m.e1_with_ctrl) g_dos_break_requested = 1;
    return;
  }
  if (code == kScanPausePrefix) {
    m.e1_bytes_left = 2;
    m.e1_with_ctrl = m.ctrl_down;
    return;
  }
  if (code == kScanExtendedPrefix) {
    m.after_e0 = true;
    return;
  }
  const bool after_e0 = m.after_e0;
  m.after_e0 = false;
  const uint8_t key = code & static_cast<uint8_t>(~kScanBreakBit);
  const bool released = (code & kScanBreakBit) != 0;
  if (key == kScanCtrlMake) {
    m.ctrl_down = !released;
    return;
  }
  if (released) return;
  if ((after_e0 && key == kScanBreakAfterPrefix) || (!after_e0 && key == kScanCMake && m.ctrl_down))
    g_dos_break_requested = 1;
}
