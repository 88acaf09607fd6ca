// SPDX-License-Identifier: GPL-2.0-or-later
// The test build's seam on the real PC: Esc pressed from inside at a count
// of port 60h's samples, and the timer ticks at the first and that sample.
// Disarmed (VITREOUS.EXE), a sample reads what the keyboard sent.
#include "dos/test_seam.h"

#include "dos/bridge.h"
#include "dos/devices.h"
#include "pc/contract/keyboard.h"
#include "pc/contract/ports.h"

namespace dos {
namespace {

struct SeamState {
  uint32_t esc_at_sample;
  uint32_t samples;
  uint32_t first_sample_tick;
  uint32_t esc_tick;
};
SeamState g_seam;

}  // namespace

void PressEscAtSample(uint32_t n) {
  g_seam.esc_at_sample = n;
}

uint8_t SeamKeyboardSample(uint8_t value) {
  SeamState& s = g_seam;
  if (s.esc_at_sample == 0) return value;
  if (++s.samples == 1) s.first_sample_tick = g_dos_ticks;
  if (s.samples == s.esc_at_sample) s.esc_tick = g_dos_ticks;
  return s.samples >= s.esc_at_sample ? pc::kScanEscMake : value;
}

TickFigures Ticks() {
  return {g_seam.first_sample_tick, g_seam.esc_tick, g_dos_ticks, MusicStartTick()};
}

}  // namespace dos
