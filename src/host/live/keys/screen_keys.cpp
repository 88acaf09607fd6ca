// SPDX-License-Identifier: GPL-2.0-or-later
// A live screen's keys: the policy's decision, carried out where it is the
// same for every screen.
#include "host/live/keys/screen_keys.h"

#include "host/live/clock/live_clock.h"
#include "host/live/keys/key_map.h"

namespace host {
namespace {

void SendToPc(ScreenKeys& keys, int hid_usage, bool released) {
  if (hid_usage <= 0 || hid_usage >= kHidUsageSlots) return;
  const auto usage = static_cast<size_t>(hid_usage);
  // A key that went down before the screen had the keyboard has no make
  // code for its break code to end.
  if (released && !keys.down_on_pc.test(usage)) return;
  keys.down_on_pc.set(usage, !released);
  uint8_t bytes[2];
  const int n = ScanBytes(PcKeyForHidUsage(hid_usage), released, bytes);
  for (int i = 0; i < n; ++i) ScanRingPush(keys.scan, bytes[i]);
}

// What the screen core does itself; the rest goes back to the screen.
KeyAction Carry(ScreenKeys& keys, KeyAction action, int hid_usage, bool released) {
  switch (action) {
    case KeyAction::kPassToPc:
      SendToPc(keys, hid_usage, released);
      return KeyAction::kNothing;
    case KeyAction::kDismiss:
      keys.dismissed.store(true);
      return KeyAction::kNothing;
    case KeyAction::kPause:
      LiveClockPause();
      return KeyAction::kNothing;
    case KeyAction::kResume:
      LiveClockGoOn();
      return KeyAction::kNothing;
    default:
      return action;
  }
}

}  // namespace

KeyAction ScreenKey(ScreenKeys& keys, const HostKey& key) {
  keys.policy.show_ended = keys.show_ended.load();
  keys.policy.paused = LiveClockPaused();
  return Carry(keys, DecideKey(keys.policy, key), key.hid_usage, key.released);
}

KeyAction ScreenClose(ScreenKeys& keys) {
  keys.policy.show_ended = keys.show_ended.load();
  return Carry(keys, DecideClose(keys.policy), 0, false);
}

void ScreenKeepKey(ScreenKeys& keys, int hid_usage) {
  if (hid_usage > 0 && hid_usage < kHidUsageSlots)
    keys.policy.held_by_host.set(static_cast<size_t>(hid_usage));
}

void ScreenReleaseKeys(ScreenKeys& keys) {
  for (int usage = 0; usage < kHidUsageSlots; ++usage)
    if (keys.down_on_pc.test(static_cast<size_t>(usage))) SendToPc(keys, usage, true);
}

void ScreenDismiss(ScreenKeys& keys) {
  keys.dismissed.store(true);
}

void ScreenTapKey(ScreenKeys& keys, int hid_usage) {
  SendToPc(keys, hid_usage, false);
  SendToPc(keys, hid_usage, true);
}

void ScreenTogglePause(ScreenKeys& keys) {
  if (LiveClockPaused())
    LiveClockGoOn();
  else if (!keys.show_ended.load())
    LiveClockPause();
}

bool ScreenTakeScanByte(ScreenKeys& keys, uint8_t* byte) {
  return ScanRingTake(keys.scan, byte);
}

void ScreenShowEnded(ScreenKeys& keys) {
  keys.show_ended.store(true);
}

bool ScreenDismissed(const ScreenKeys& keys) {
  return keys.dismissed.load();
}

}  // namespace host
