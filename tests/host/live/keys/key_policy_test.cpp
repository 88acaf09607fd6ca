// SPDX-License-Identifier: GPL-2.0-or-later
// What a key does on a live screen: the screen's combinations, the end
// screen, and everything else on to the emulated keyboard.
#include "host/live/keys/key_policy.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

// USB HID usages name a key by its place, not by the character it types. Left and right modifiers
// have usages of their own.
constexpr int kHidA = 0x04;
constexpr int kHidEsc = 0x29;
constexpr int kHidLeftShift = 0xE1;
constexpr int kHidLeftAlt = 0xE2;
constexpr int kHidRightAlt = 0xE6;

// ctrl and alt tell which modifiers are held during the event, not which key moved: Ctrl pressed
// alone is Down(kHidLeftCtrl, true), with both the usage and the flag.
HostKey Down(int usage, bool ctrl = false, bool alt = false, bool repeat = false) {
  HostKey key;
  key.hid_usage = usage;
  key.ctrl = ctrl;
  key.alt = alt;
  key.repeat = repeat;
  return key;
}
// Sets no modifier, so where a test expects a release to be swallowed, the policy has to know the
// key by its usage and not by a Ctrl or Alt still held.
HostKey Up(int usage) {
  HostKey key;
  key.hid_usage = usage;
  key.released = true;
  return key;
}

// One key event, decided on its own with the show running or ended.
struct KeyCase {
  const char* what;
  bool show_ended;
  HostKey key;
  KeyAction action;
};

// The rows show which rule wins. The screen's combinations and the break act the same during the
// show and at the end screen; only a key that is none of these dismisses the end screen. Ctrl+A is
// no combination, so it dismisses, while a modifier alone or a repeat does nothing.
TEST(KeyPolicy, EachKeyGetsItsAction) {
  const KeyCase cases[] = {
      {"Esc during the show", false, Down(kHidEsc), KeyAction::kPassToPc},
      {"a typematic repeat", false, Down(kHidA, false, false, true), KeyAction::kPassToPc},
      {"Alt+Enter", false, Down(kHidEnter, false, true), KeyAction::kToggleFullscreen},
      {"Alt+keypad Enter", false, Down(kHidKeypadEnter, false, true), KeyAction::kToggleFullscreen},
      {"Enter alone", false, Down(kHidEnter), KeyAction::kPassToPc},
      {"Ctrl+F5", false, Down(kHidF5, true), KeyAction::kScreenshot},
      {"Alt+F5", false, Down(kHidF5, false, true), KeyAction::kVideoCapture},
      {"F5 alone", false, Down(kHidF5), KeyAction::kPassToPc},
      {"Ctrl+C", false, Down(kHidC, true), KeyAction::kBreak},
      {"Ctrl+Break", false, Down(kHidPause, true), KeyAction::kBreak},
      {"Pause during the show", false, Down(kHidPause), KeyAction::kPause},
      {"Pause at the end screen", true, Down(kHidPause), KeyAction::kDismiss},
      {"Ctrl+C at the end screen", true, Down(kHidC, true), KeyAction::kBreak},
      {"a key at the end screen", true, Down(kHidA), KeyAction::kDismiss},
      {"a repeat at the end screen", true, Down(kHidA, false, false, true), KeyAction::kNothing},
      {"Alt+Enter at the end screen", true, Down(kHidEnter, false, true),
       KeyAction::kToggleFullscreen},
      {"Ctrl+F5 at the end screen", true, Down(kHidF5, true), KeyAction::kScreenshot},
      {"Alt+F5 at the end screen", true, Down(kHidF5, false, true), KeyAction::kVideoCapture},
      {"Ctrl+Break at the end screen", true, Down(kHidPause, true), KeyAction::kBreak},
      {"Ctrl+A at the end screen", true, Down(kHidA, true), KeyAction::kDismiss},
      {"Shift alone at the end screen", true, Down(kHidLeftShift), KeyAction::kNothing},
      {"Ctrl alone at the end screen", true, Down(kHidLeftCtrl, true), KeyAction::kNothing},
      {"AltGr alone at the end screen", true, Down(kHidRightAlt, false, true), KeyAction::kNothing},
      {"GUI alone at the end screen", true, Down(kHidRightGui), KeyAction::kNothing},
      {"Shift during the show", false, Down(kHidLeftShift), KeyAction::kPassToPc},
      {"a release", false, Up(kHidEsc), KeyAction::kPassToPc},
      {"a usage past the keyboard page", false, Down(0x1FF), KeyAction::kNothing},
      {"a negative usage", false, Down(-1), KeyAction::kNothing},
  };
  for (const KeyCase& c : cases) {
    // A new state for each row, because DecideKey remembers keys between calls: after the Ctrl+F5
    // row, a shared state would still hold F5 as taken.
    KeyPolicyState state;
    state.show_ended = c.show_ended;
    EXPECT_EQ(DecideKey(state, c.key), c.action) << c.what;
  }
}

TEST(KeyPolicy, ACombinationActsOnceAndSwallowsItsRelease) {
  KeyPolicyState state;
  EXPECT_EQ(DecideKey(state, Down(kHidF5, true)), KeyAction::kScreenshot);
  // The repeat comes with Ctrl still down, yet must not take a second screenshot while the key is
  // held.
  EXPECT_EQ(DecideKey(state, Down(kHidF5, true, false, true)), KeyAction::kNothing);
  // The emulated keyboard never got this press, so it must not get a release for it either.
  EXPECT_EQ(DecideKey(state, Up(kHidF5)), KeyAction::kNothing);
  // Once released, F5 is an ordinary key again, in both directions.
  EXPECT_EQ(DecideKey(state, Down(kHidF5)), KeyAction::kPassToPc);
  // This time the press was passed on, so its release must follow, or the PC would see F5 held
  // down.
  EXPECT_EQ(DecideKey(state, Up(kHidF5)), KeyAction::kPassToPc);
}

// At the end screen, keys as a person types them: the modifier goes down
// first, on its own.
TEST(KeyPolicy, AtTheEndScreenAModifierWaitsForItsKey) {
  struct Step {
    HostKey key;
    KeyAction action;
  };
  struct Sequence {
    const char* what;
    std::vector<Step> steps;
  };
  // If a modifier dismissed the end screen, Ctrl+C would already end at its Ctrl. The release of a
  // modifier is passed on even though its press did nothing; the release of a combination's key is
  // swallowed.
  const Sequence sequences[] = {
      {"Ctrl+C",
       {{Down(kHidLeftCtrl, true), KeyAction::kNothing}, {Down(kHidC, true), KeyAction::kBreak}}},
      {"Alt+Enter, then Space",
       {{Down(kHidLeftAlt, false, true), KeyAction::kNothing},
        {Down(kHidEnter, false, true), KeyAction::kToggleFullscreen},
        {Up(kHidEnter), KeyAction::kNothing},
        {Up(kHidLeftAlt), KeyAction::kPassToPc},
        {Down(0x2C), KeyAction::kDismiss}}},
      {"Ctrl+F5, then Shift+A",
       {{Down(kHidLeftCtrl, true), KeyAction::kNothing},
        {Down(kHidF5, true), KeyAction::kScreenshot},
        {Up(kHidF5), KeyAction::kNothing},
        {Up(kHidLeftCtrl), KeyAction::kPassToPc},
        {Down(kHidLeftShift), KeyAction::kNothing},
        {Down(kHidA), KeyAction::kDismiss}}},
  };
  for (const Sequence& sequence : sequences) {
    // One state for the whole sequence, since a step can depend on the keys before it: the release
    // of Enter does nothing only because its press acted.
    KeyPolicyState state;
    state.show_ended = true;
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      EXPECT_EQ(DecideKey(state, sequence.steps[i].key), sequence.steps[i].action)
          << sequence.what << ", step " << i;
    }
  }
}

// While the show is held, a key goes on and is the host's, release and
// all; the screen's combinations still work, and a modifier waits.
TEST(KeyPolicy, WhileHeldAKeyGoesOnAndReachesNoPc) {
  struct Case {
    const char* what;
    HostKey key;
    KeyAction action;
  };
  // A repeat does not resume, so a key kept down cannot end the pause by itself. The release in
  // the last row must reach the PC, which would otherwise keep a key down that was pressed before
  // the pause.
  const Case cases[] = {
      {"a key", Down(kHidA), KeyAction::kResume},
      {"Esc", Down(kHidEsc), KeyAction::kResume},
      {"Pause again", Down(kHidPause), KeyAction::kResume},
      {"a repeat of the key held", Down(kHidA, false, false, true), KeyAction::kNothing},
      {"Shift alone", Down(kHidLeftShift), KeyAction::kNothing},
      {"Alt+Enter", Down(kHidEnter, false, true), KeyAction::kToggleFullscreen},
      {"Ctrl+F5", Down(kHidF5, true), KeyAction::kScreenshot},
      {"Ctrl+C", Down(kHidC, true), KeyAction::kBreak},
      {"the release of a key the PC has down", Up(kHidA), KeyAction::kPassToPc},
  };
  for (const Case& c : cases) {
    KeyPolicyState state;
    state.paused = true;
    EXPECT_EQ(DecideKey(state, c.key), c.action) << c.what;
  }
  // From here on one state goes through a whole pause, and the test sets paused itself after each
  // action, in the place of the code that carries the action out.
  KeyPolicyState state;
  EXPECT_EQ(DecideKey(state, Down(kHidPause)), KeyAction::kPause);
  // paused is still false here, so the release is swallowed because its press was taken, not
  // because the show is held.
  EXPECT_EQ(DecideKey(state, Up(kHidPause)), KeyAction::kNothing) << "Pause's release";
  state.paused = true;
  EXPECT_EQ(DecideKey(state, Down(kHidEsc)), KeyAction::kResume);
  state.paused = false;
  // The show runs again by the time Esc comes up. Passed on, this would be a release whose press
  // the PC never saw.
  EXPECT_EQ(DecideKey(state, Up(kHidEsc)), KeyAction::kNothing) << "the going-on key's release";
}

// Closing the window follows the same state as the keys: it breaks a running show, as Ctrl+C does,
// but at the end screen it only dismisses, like an ordinary key.
TEST(KeyPolicy, ClosingBreaksTheShowAndDismissesTheEndScreen) {
  KeyPolicyState state;
  EXPECT_EQ(DecideClose(state), KeyAction::kBreak);
  state.show_ended = true;
  EXPECT_EQ(DecideClose(state), KeyAction::kDismiss);
}

}  // namespace
}  // namespace host
