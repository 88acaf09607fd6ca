// What a key does on a live screen: the screen's combinations, the end
// screen, and everything else on to the emulated keyboard.
#include "host/core/key_policy.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Checks key decisions as a function of one key event and a state that DecideKey may change. The
// table test starts each row from a fresh state, so its rows do not influence one another. The
// sequence tests keep one state across calls, because what a repeat or release does depends on the
// press before it.
constexpr int kHidA = 0x04;
constexpr int kHidEsc = 0x29;

HostKey Down(int usage, bool ctrl = false, bool alt = false, bool repeat = false) {
  HostKey key;
  key.hid_usage = usage;
  key.ctrl = ctrl;
  key.alt = alt;
  key.repeat = repeat;
  return key;
}
// Carries no modifiers, so a release can be tied to its earlier press only by its usage.
HostKey Up(int usage) {
  HostKey key;
  key.hid_usage = usage;
  key.released = true;
  return key;
}

struct KeyCase {
  const char* what;
  bool show_ended;
  HostKey key;
  KeyAction action;
};

TEST(KeyPolicy, EachKeyGetsItsAction) {
  const KeyCase cases[] = {
      {"Esc during the show", false, Down(kHidEsc), KeyAction::kPassToPc},
      {"a typematic repeat", false, Down(kHidA, false, false, true), KeyAction::kPassToPc},
      {"Alt+Enter", false, Down(kHidEnter, false, true), KeyAction::kToggleFullscreen},
      {"Alt+keypad Enter", false, Down(kHidKeypadEnter, false, true), KeyAction::kToggleFullscreen},
      {"Enter alone", false, Down(kHidEnter), KeyAction::kPassToPc},
      {"Ctrl+F5", false, Down(kHidF5, true), KeyAction::kScreenshot},
      {"Ctrl+C", false, Down(kHidC, true), KeyAction::kBreak},
      {"Ctrl+Break", false, Down(kHidPause, true), KeyAction::kBreak},
      {"Ctrl+C at the end screen", true, Down(kHidC, true), KeyAction::kBreak},
      {"a key at the end screen", true, Down(kHidA), KeyAction::kDismiss},
      {"a repeat at the end screen", true, Down(kHidA, false, false, true), KeyAction::kNothing},
      {"Alt+Enter at the end screen", true, Down(kHidEnter, false, true),
       KeyAction::kToggleFullscreen},
      {"a release", false, Up(kHidEsc), KeyAction::kPassToPc},
      {"a usage past the keyboard page", false, Down(0x1FF), KeyAction::kNothing},
      {"a negative usage", false, Down(-1), KeyAction::kNothing},
  };
  for (const KeyCase& c : cases) {
    // Declared inside the loop: a combination pressed in one row must not swallow a key in the
    // next.
    KeyPolicyState state;
    state.show_ended = c.show_ended;
    EXPECT_EQ(DecideKey(state, c.key), c.action) << c.what;
  }
}

TEST(KeyPolicy, ACombinationActsOnceAndSwallowsItsRelease) {
  KeyPolicyState state;
  EXPECT_EQ(DecideKey(state, Down(kHidF5, true)), KeyAction::kScreenshot);
  // Ctrl is still down here, so only the repeat flag and the state keep this from being a second
  // screenshot.
  EXPECT_EQ(DecideKey(state, Down(kHidF5, true, false, true)), KeyAction::kNothing);
  EXPECT_EQ(DecideKey(state, Up(kHidF5)), KeyAction::kNothing);
  // Once released, F5 is an ordinary key again, in both directions.
  EXPECT_EQ(DecideKey(state, Down(kHidF5)), KeyAction::kPassToPc);
  // This release passes although the one above was swallowed, which shows that swallowing ends
  // with the first release.
  EXPECT_EQ(DecideKey(state, Up(kHidF5)), KeyAction::kPassToPc);
}

TEST(KeyPolicy, ClosingBreaksTheShowAndDismissesTheEndScreen) {
  KeyPolicyState state;
  // The same state object serves both calls, so show_ended alone changes the answer.
  EXPECT_EQ(DecideClose(state), KeyAction::kBreak);
  state.show_ended = true;
  EXPECT_EQ(DecideClose(state), KeyAction::kDismiss);
}

}  // namespace
}  // namespace host
