// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard data port: the last byte the keyboard sent, with the scripted
// Esc of unattended runs.
#include "pc/keyboard.h"

#include "pc/clock.h"
#include "pc/devices.h"
#include "pc/scripted_keys.h"

namespace pc {
namespace {

constexpr EmuTime kNever = -1;

struct KeyboardState {
  uint8_t last_byte = kScanEnterBreak;
  int64_t samples = 0;
  EmuTime esc_at = kNever;
  int64_t esc_at_sample = 0;
  EmuTime esc_after_first_sample = kNever;
};
KeyboardState g_keyboard;

}  // namespace

void KeyboardSend(uint8_t scan_code) {
  g_keyboard.last_byte = scan_code;
}
void KeyboardScheduleEscAt(EmuTime t) {
  g_keyboard.esc_at = t;
}
void KeyboardEscAtSample(int64_t n) {
  g_keyboard.esc_at_sample = n;
}
void KeyboardEscAfterFirstSample(EmuTime after) {
  g_keyboard.esc_after_first_sample = after;
}

uint8_t KeyboardReadDataPort() {
  ++g_keyboard.samples;
  EmuTime now = Now();
  if (g_keyboard.samples == 1 && g_keyboard.esc_after_first_sample != kNever &&
      g_keyboard.esc_at == kNever) {
    g_keyboard.esc_at = now + g_keyboard.esc_after_first_sample;
  }
  bool esc_by_sample =
      g_keyboard.esc_at_sample > 0 && g_keyboard.samples >= g_keyboard.esc_at_sample;
  bool esc_by_time = g_keyboard.esc_at != kNever && now >= g_keyboard.esc_at;
  if (esc_by_sample || esc_by_time) g_keyboard.last_byte = kScanEscMake;
  return g_keyboard.last_byte;
}

int64_t KeyboardSamples() {
  return g_keyboard.samples;
}

void ResetKeyboard() {
  g_keyboard = KeyboardState{};
}

}  // namespace pc
