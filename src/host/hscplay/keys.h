// SPDX-License-Identifier: GPL-2.0-or-later
// The player's keys, from what ncurses' getch gives: characters, and its
// KEY_ codes for the cursor and paging keys.
#pragma once

namespace hscplay {

// kInterrupt: Ctrl+C, read as a key while the terminal is raw; it ends the
// program as SIGINT does. kStop: Ctrl+Z, which stops the program as SIGTSTP
// does.
enum class Key {
  kPause,
  kPreviousOrder,
  kNextOrder,
  kPreviousFile,
  kNextFile,
  kQuit,
  kInterrupt,
  kStop,
  kNextView,    // Tab: pattern, meters, instruments
  kToggleLoop,  // once / for ever
  kUnmuteAll,   // 0
  kFollow,      // the pattern view follows the song again
  kRowUp,       // browsing: up and down a row, a page, to the pattern's edges
  kRowDown,
  kPageUp,
  kPageDown,
  kHome,
  kEnd,
  kChannelsLeft,  // < and >: the channels shown when not all fit
  kChannelsRight,
  kSeekBack,  // [ and ]: a few seconds back and on
  kSeekForward,
  kRowBack,  // { and }: a row back and on
  kRowForward,
  // 1 to 9 mute and unmute a channel, Shift with them (! @ # $ % ^ & * ( on
  // a US keyboard) solos it or clears its solo: kMute1 + n, kSolo1 + n.
  kMute1,
  kMute9 = kMute1 + 8,
  kSolo1,
  kSolo9 = kSolo1 + 8,
};

// The key for one getch code; false for a code that is none of the player's.
bool KeyOf(int code, Key& key);

}  // namespace hscplay
