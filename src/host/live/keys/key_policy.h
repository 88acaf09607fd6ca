// SPDX-License-Identifier: GPL-2.0-or-later
// What a key on a live screen does: the screen's own combinations (Alt+Enter,
// Ctrl+F5, Ctrl+C and Ctrl+Break), the pause, dismissing the end screen, or
// passing the key on to the emulated keyboard. A pure decision, the same for every
// screen; the screen layer turns its own events into HostKeys and carries out
// the action.
#pragma once

#include <bitset>

#include "host/live/keys/hid_usages.h"

namespace host {

// A key by its USB HID usage (host/live/keys/hid_usages.h).
struct HostKey {
  int hid_usage = 0;
  bool released = false;
  bool repeat = false;  // a typematic repeat of a key held down
  bool ctrl = false;
  bool alt = false;
};

enum class KeyAction {
  kPassToPc,          // make or break code to the emulated keyboard
  kToggleFullscreen,  // Alt+Enter
  kScreenshot,        // Ctrl+F5
  kVideoCapture,      // Alt+F5: a video of what is shown starts or stops
  kBreak,             // Ctrl+C, Ctrl+Break; closing the window during the show
  kDismiss,           // a key but a modifier alone, or closing the window, at the end screen
  kPause,             // Pause during the show: the whole emulated PC holds
  kResume,            // a key but a modifier alone while it holds; the PC never sees it
  kNothing,
};

struct KeyPolicyState {
  bool show_ended = false;  // the program has ended; the end screen is shown
  bool paused = false;      // the show is held (kPause) until a key goes on
  // Keys taken by a combination: their release is not passed on either.
  std::bitset<kHidUsageSlots> held_by_host;
};

// The action for one key event. The only change to `state` is which keys a
// combination holds.
KeyAction DecideKey(KeyPolicyState& state, const HostKey& key);
// Closing the window.
KeyAction DecideClose(const KeyPolicyState& state);

}  // namespace host
