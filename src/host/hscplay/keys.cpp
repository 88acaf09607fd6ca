// SPDX-License-Identifier: GPL-2.0-or-later
// The player's keys by getch code. A lone Esc arrives as itself once
// ncurses' escape delay has passed without the rest of a sequence.
#include "host/hscplay/keys.h"

// ncurses' functions as functions: its macros (erase, move, ...) would
// clash with the standard library's members.
#define NCURSES_NOMACROS
#include <curses.h>

#include <cstring>

namespace hscplay {
namespace {

constexpr int kEsc = 0x1b;
constexpr int kCtrlC = 0x03;
constexpr int kCtrlZ = 0x1a;

// Shift with 1 to 9 on a US keyboard.
constexpr char kShiftedDigits[] = "!@#$%^&*(";

struct Binding {
  int code;
  Key key;
};
constexpr Binding kBindings[] = {
    {' ', Key::kPause},
    {KEY_LEFT, Key::kPreviousOrder},
    {KEY_RIGHT, Key::kNextOrder},
    {'n', Key::kNextFile},
    {'N', Key::kNextFile},
    {'p', Key::kPreviousFile},
    {'P', Key::kPreviousFile},
    {'q', Key::kQuit},
    {'Q', Key::kQuit},
    {kEsc, Key::kQuit},
    {kCtrlC, Key::kInterrupt},
    {kCtrlZ, Key::kStop},
    {'\t', Key::kNextView},
    {'l', Key::kToggleLoop},
    {'L', Key::kToggleLoop},
    {'0', Key::kUnmuteAll},
    {'f', Key::kFollow},
    {'F', Key::kFollow},
    {'\r', Key::kFollow},
    {'\n', Key::kFollow},
    {KEY_ENTER, Key::kFollow},
    {KEY_UP, Key::kRowUp},
    {KEY_DOWN, Key::kRowDown},
    {KEY_PPAGE, Key::kPageUp},
    {KEY_NPAGE, Key::kPageDown},
    // Home and End: their own codes, and those an xterm's keypad sends as
    // Find and Select.
    {KEY_HOME, Key::kHome},
    {KEY_FIND, Key::kHome},
    {KEY_END, Key::kEnd},
    {KEY_SELECT, Key::kEnd},
    {'[', Key::kSeekBack},
    {']', Key::kSeekForward},
    {'{', Key::kRowBack},
    {'}', Key::kRowForward},
    {'<', Key::kChannelsLeft},
    {',', Key::kChannelsLeft},
    {'>', Key::kChannelsRight},
    {'.', Key::kChannelsRight},
};

Key Offset(Key first, int n) {
  return static_cast<Key>(static_cast<int>(first) + n);
}

}  // namespace

bool KeyOf(int code, Key& key) {
  for (const Binding& b : kBindings) {
    if (b.code == code) {
      key = b.key;
      return true;
    }
  }
  if (code >= '1' && code <= '9') {
    key = Offset(Key::kMute1, code - '1');
    return true;
  }
  if (const char* at = code > 0 && code < 0x80 ? std::strchr(kShiftedDigits, code) : nullptr) {
    key = Offset(Key::kSolo1, static_cast<int>(at - kShiftedDigits));
    return true;
  }
  return false;
}

}  // namespace hscplay
