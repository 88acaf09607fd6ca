// SPDX-License-Identifier: GPL-2.0-or-later
// The live screen's key decisions.
#include "host/live/keys/key_policy.h"

namespace host {
namespace {

bool InRange(int hid_usage) {
  return hid_usage >= 0 && hid_usage < kHidUsageSlots;
}

// A combination's key: taken by the host, and once only however long it is
// held (a repeat does nothing).
KeyAction Hold(KeyPolicyState& state, const HostKey& key, KeyAction action) {
  state.held_by_host.set(static_cast<size_t>(key.hid_usage));
  return key.repeat ? KeyAction::kNothing : action;
}

// Ctrl, Shift, Alt and GUI, left and right: only ever half of a combination.
bool IsModifier(int hid_usage) {
  return hid_usage >= kHidLeftCtrl && hid_usage <= kHidRightGui;
}

}  // namespace

KeyAction DecideKey(KeyPolicyState& state, const HostKey& key) {
  if (!InRange(key.hid_usage)) return KeyAction::kNothing;
  const auto usage = static_cast<size_t>(key.hid_usage);
  if (key.released) {
    if (!state.held_by_host.test(usage)) return KeyAction::kPassToPc;
    state.held_by_host.reset(usage);
    return KeyAction::kNothing;
  }
  if (key.alt && (key.hid_usage == kHidEnter || key.hid_usage == kHidKeypadEnter))
    return Hold(state, key, KeyAction::kToggleFullscreen);
  if (key.ctrl && key.hid_usage == kHidF5) return Hold(state, key, KeyAction::kScreenshot);
  if (key.alt && key.hid_usage == kHidF5) return Hold(state, key, KeyAction::kVideoCapture);
  if (key.ctrl && (key.hid_usage == kHidC || key.hid_usage == kHidPause)) return KeyAction::kBreak;
  // While the show holds, the combinations above still work; a modifier
  // alone waits for its key, as at the end screen.
  if (state.paused) {
    if (key.repeat || IsModifier(key.hid_usage)) return KeyAction::kNothing;
    return Hold(state, key, KeyAction::kResume);
  }
  if (state.show_ended) {
    // A modifier on its own would end the program before the key it is
    // held for arrives: Alt of Alt+Enter, Ctrl of Ctrl+C.
    if (key.repeat || IsModifier(key.hid_usage)) return KeyAction::kNothing;
    return KeyAction::kDismiss;
  }
  if (key.hid_usage == kHidPause) return Hold(state, key, KeyAction::kPause);
  return KeyAction::kPassToPc;  // a repeat is the keyboard's typematic make code
}

KeyAction DecideClose(const KeyPolicyState& state) {
  return state.show_ended ? KeyAction::kDismiss : KeyAction::kBreak;
}

}  // namespace host
