// SPDX-License-Identifier: GPL-2.0-or-later
// Keys by their USB HID usage (the keyboard page: the numbering SDL's
// scancodes use, and what a browser's key codes are mapped to): the one
// place the host names them.
#pragma once

namespace host {

// Every usage a byte can name (00h-FFh): room for one flag per key.
inline constexpr int kHidUsageSlots = 0x100;
// The keyboard page's keys, 00h up to right GUI (E7h): what the PC keyboard
// may have.
inline constexpr int kHidKeyboardUsages = 0xE8;

inline constexpr int kHidC = 0x06;
inline constexpr int kHidF = 0x09;
inline constexpr int kHidEnter = 0x28;
inline constexpr int kHidEscape = 0x29;
inline constexpr int kHidTab = 0x2B;
inline constexpr int kHidF5 = 0x3E;
inline constexpr int kHidF11 = 0x44;
inline constexpr int kHidF12 = 0x45;
inline constexpr int kHidPause = 0x48;  // Ctrl+Pause is Ctrl+Break
inline constexpr int kHidKeypadEnter = 0x58;
inline constexpr int kHidLeftCtrl = 0xE0;  // E0h-E7h: Ctrl, Shift, Alt, GUI; left, then right
inline constexpr int kHidRightGui = 0xE7;

}  // namespace host
