// SPDX-License-Identifier: GPL-2.0-or-later
// The timer tick on the real PC (INT 8, 18.2 a second): the ticks counted
// and the program's handler run at each.
#include "dos/bridge.h"
#include "dos/devices.h"
#include "pc/contract/timer.h"

extern "C" {
volatile uint32_t g_dos_ticks;
}

namespace dos {
namespace {

struct ClockState {
  void (*timer_handler)();
  uint32_t handler_set_at_tick;
};
ClockState g_clock;

}  // namespace

void StopTimerHandler() {
  g_clock.timer_handler = nullptr;
}

uint32_t MusicStartTick() {
  return g_clock.handler_set_at_tick;
}

}  // namespace dos

extern "C" void DosOnTimerTick() {
  g_dos_ticks = g_dos_ticks + 1;
  if (dos::g_clock.timer_handler) dos::g_clock.timer_handler();
}

namespace pc {

void SetTimerHandler(void (*handler)()) {
  if (handler) dos::g_clock.handler_set_at_tick = g_dos_ticks;
  dos::g_clock.timer_handler = handler;
}

}  // namespace pc
