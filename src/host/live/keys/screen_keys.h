// SPDX-License-Identifier: GPL-2.0-or-later
// A live screen's keys, the same for the window and the page: each key event
// goes through the key policy (key_policy.h); what every screen does alike
// is done here (the key's scan codes to the emulated keyboard, dismissing
// the end screen) and the rest is handed back for the screen to carry out.
// The screen's thread makes the key calls; the emulation's thread the
// others.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>

#include "host/live/keys/hid_usages.h"
#include "host/live/keys/key_policy.h"
#include "host/live/keys/scan_ring.h"

namespace host {

struct ScreenKeys {
  ScanRing scan;
  std::atomic<bool> show_ended{false};
  std::atomic<bool> dismissed{false};
  // The screen's thread only.
  KeyPolicyState policy;
  std::bitset<kHidUsageSlots> down_on_pc;  // keys whose make code the PC has had
};

// A key event. Returns what is left for the screen to do: kToggleFullscreen,
// kScreenshot, kVideoCapture or kBreak; kNothing when nothing is. The pause
// and going on are the live clock's (LiveClockPause, LiveClockGoOn).
KeyAction ScreenKey(ScreenKeys& keys, const HostKey& key);
// Closing the screen: kBreak during the show (for the screen to carry out),
// at the end screen a dismissal (done, kNothing).
KeyAction ScreenClose(ScreenKeys& keys);
// A key the screen takes for itself: its release is not passed on either.
void ScreenKeepKey(ScreenKeys& keys, int hid_usage);
// Every key the PC has seen go down comes up (the screen lost the keyboard,
// so the PC would never see them released).
void ScreenReleaseKeys(ScreenKeys& keys);
// A click at the end screen.
void ScreenDismiss(ScreenKeys& keys);
// A key pressed and released for the PC (a tap standing in for a key).
void ScreenTapKey(ScreenKeys& keys, int hid_usage);
// A pause button: the show holds, or goes on when it is held. Nothing at
// the end screen.
void ScreenTogglePause(ScreenKeys& keys);

// The emulation's thread, at each retrace: the next byte the keyboard
// sends, false when no key has moved. One byte a retrace keeps a quick tap
// of a key visible to a program that samples port 60h once per frame.
bool ScreenTakeScanByte(ScreenKeys& keys, uint8_t* byte);
// From now on a key or closing the screen dismisses the end screen instead
// of being a break request.
void ScreenShowEnded(ScreenKeys& keys);
bool ScreenDismissed(const ScreenKeys& keys);

}  // namespace host
