// SPDX-License-Identifier: GPL-2.0-or-later
// A live screen's key events: which bytes reach the emulated keyboard, when
// the end screen is dismissed, and which actions are left to the screen.
#include "host/live/keys/screen_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/live/clock/live_clock.h"

namespace host {
namespace {

// Key events go in by HID usage and come out two ways: the KeyAction that ScreenKey returns is for
// the screen, and the scan bytes that TakeAll drains are for the emulated PC. Each test builds its
// own ScreenKeys, feeds it in order, and checks both sides. ScreenShowEnded switches the object to
// the end screen, where a key may dismiss it and where closing and pausing act differently. The
// pause itself is read through LiveClockPaused, which takes no ScreenKeys and so is state outside
// the object.
constexpr int kHidA = 0x04;
constexpr int kHidRight = 0x4F;  // an extended key: E0h before its codes
constexpr int kHidLeftAlt = 0xE2;
constexpr int kHidEsc = 0x29;

// Draining empties the queue, so a second call returns only what was queued since the first. Tests
// use that to throw away the bytes of a press before looking at those of a release.
std::vector<uint8_t> TakeAll(ScreenKeys& keys) {
  std::vector<uint8_t> bytes;
  uint8_t byte = 0;
  while (ScreenTakeScanByte(keys, &byte)) bytes.push_back(byte);
  return bytes;
}

HostKey Down(int usage, bool ctrl = false, bool alt = false) {
  HostKey key;
  key.hid_usage = usage;
  key.ctrl = ctrl;
  key.alt = alt;
  return key;
}

HostKey Up(int usage) {
  HostKey key = Down(usage);
  key.released = true;
  return key;
}

TEST(ScreenKeys, CarriesEachActionOfTheKeyPolicy) {
  struct Case {
    const char* what;
    bool show_ended;
    std::vector<HostKey> events;
    KeyAction last_action;  // what the last event leaves to the screen
    std::vector<uint8_t> bytes;
    bool dismissed;
  };
  const Case cases[] = {
      {"a key down and up",
       false,
       {Down(kHidA), Up(kHidA)},
       KeyAction::kNothing,
       {0x1E, 0x9E},
       false},
      {"an extended key",
       false,
       {Down(kHidRight), Up(kHidRight)},
       KeyAction::kNothing,
       {0xE0, 0x4D, 0xE0, 0xCD},
       false},
      {"a key released that the PC never saw go down",
       false,
       {Up(kHidA)},
       KeyAction::kNothing,
       {},
       false},
      {"Alt+Enter, and Enter's release, stay with the screen",
       false,
       {Down(kHidEnter, false, true), Up(kHidEnter)},
       KeyAction::kNothing,
       {},
       false},
      {"Alt+Enter", false, {Down(kHidEnter, false, true)}, KeyAction::kToggleFullscreen, {}, false},
      {"Ctrl+F5", false, {Down(kHidF5, true)}, KeyAction::kScreenshot, {}, false},
      {"Alt+F5", false, {Down(kHidF5, false, true)}, KeyAction::kVideoCapture, {}, false},
      {"Ctrl+C", false, {Down(kHidC, true)}, KeyAction::kBreak, {}, false},
      {"a key at the end screen", true, {Down(kHidA)}, KeyAction::kNothing, {}, true},
      {"Alt alone at the end screen", true, {Down(kHidLeftAlt)}, KeyAction::kNothing, {}, false},
      {"Ctrl+F5 at the end screen", true, {Down(kHidF5, true)}, KeyAction::kScreenshot, {}, false},
  };
  for (const Case& c : cases) {
    ScreenKeys keys;
    if (c.show_ended) ScreenShowEnded(keys);
    KeyAction action = KeyAction::kNothing;
    // Only the last event's action is kept. In the row with Enter's release the toggle returned by
    // the press is overwritten, which is why the press alone has a row of its own.
    for (const HostKey& key : c.events) action = ScreenKey(keys, key);
    EXPECT_EQ(action, c.last_action) << c.what;
    // A release is the press code with bit 7 set: 0x1E becomes 0x9E. For an extended key the E0h
    // prefix is repeated and only the second byte changes, 0x4D to 0xCD.
    EXPECT_EQ(TakeAll(keys), c.bytes) << c.what;
    EXPECT_EQ(ScreenDismissed(keys), c.dismissed) << c.what;
  }
}

TEST(ScreenKeys, ClosingBreaksDuringTheShowAndDismissesTheEndScreen) {
  ScreenKeys keys;
  EXPECT_EQ(ScreenClose(keys), KeyAction::kBreak);
  EXPECT_FALSE(ScreenDismissed(keys));
  ScreenShowEnded(keys);
  EXPECT_EQ(ScreenClose(keys), KeyAction::kNothing);
  EXPECT_TRUE(ScreenDismissed(keys));
}

TEST(ScreenKeys, LosingTheKeyboardReleasesEveryKeyThePcHasDown) {
  ScreenKeys keys;
  ScreenKey(keys, Down(kHidA));
  ScreenKey(keys, Down(kHidRight));
  ScreenKey(keys, Down(kHidEnter, false, true));  // the screen's own
  // Discards the press bytes 1E E0 4D, so that the next drain holds nothing but the releases.
  TakeAll(keys);
  ScreenReleaseKeys(keys);
  EXPECT_EQ(TakeAll(keys), (std::vector<uint8_t>{0x9E, 0xE0, 0xCD}));
  // The real release arrives after the forced one and must add no second 0x9E.
  ScreenKey(keys, Up(kHidA));
  EXPECT_TRUE(TakeAll(keys).empty()) << "released once only";
}

TEST(ScreenKeys, AKeyTheScreenKeepsIsNotReleasedToThePc) {
  ScreenKeys keys;
  ScreenKeepKey(keys, kHidA);
  EXPECT_EQ(ScreenKey(keys, Up(kHidA)), KeyAction::kNothing);
  // The mark is used up by the release above. If it stayed, this press would reach the PC without
  // its 0x9E and the key would remain down there.
  ScreenKey(keys, Down(kHidA));
  ScreenKey(keys, Up(kHidA));
  EXPECT_EQ(TakeAll(keys), (std::vector<uint8_t>{0x1E, 0x9E})) << "kept for one release only";
}

TEST(ScreenKeys, PauseHoldsTheClockAndTheKeyThatGoesOnIsTheScreens) {
  ScreenKeys keys;
  EXPECT_EQ(ScreenKey(keys, Down(kHidPause)), KeyAction::kNothing);
  EXPECT_TRUE(LiveClockPaused());
  ScreenKey(keys, Up(kHidPause));
  // Esc ends the pause and is swallowed on the way down and up; the drain below covers all four
  // events.
  ScreenKey(keys, Down(kHidEsc));
  EXPECT_FALSE(LiveClockPaused());
  ScreenKey(keys, Up(kHidEsc));
  EXPECT_TRUE(TakeAll(keys).empty()) << "the PC saw Pause or the Esc that went on";
  // The button: held and going on; nothing at the end screen.
  ScreenTogglePause(keys);
  EXPECT_TRUE(LiveClockPaused());
  ScreenTogglePause(keys);
  EXPECT_FALSE(LiveClockPaused());
  ScreenShowEnded(keys);
  ScreenTogglePause(keys);
  EXPECT_FALSE(LiveClockPaused());
}

TEST(ScreenKeys, ATapIsAPressAndARelease) {
  ScreenKeys keys;
  ScreenTapKey(keys, kHidEsc);
  EXPECT_EQ(TakeAll(keys), (std::vector<uint8_t>{0x01, 0x81}));
}

}  // namespace
}  // namespace host
