// The emulated clock and the events that fall due on it: the start of each
// vertical retrace (where the host takes its frames) and the timer tick.
#include "pc/clock.h"

#include "pc/devices.h"

namespace pc {
namespace {

using Wide = __int128;

struct ClockState {
  EmuTime now = 0;
  int64_t next_retrace = 0;  // frame whose retrace start is the next event
  int64_t next_tick = 1;     // number of the next timer tick
  void (*timer_handler)() = nullptr;
  bool in_timer_handler = false;
};
ClockState g_clock;

// Time of dot d of the VGA's dot clock, rounded up so that DotAt() of the
// result is d again.
EmuTime TimeOfDot(Wide dot) {
  return static_cast<EmuTime>((dot * kPsPerSecond + kVgaDotClockHz - 1) / kVgaDotClockHz);
}
Wide DotAt(EmuTime t) {
  return static_cast<Wide>(t) * kVgaDotClockHz / kPsPerSecond;
}

constexpr int64_t kDotsPerFrame = kVgaDotsPerLine * kVgaLinesPerFrame;

EmuTime NextEvent() {
  EmuTime retrace = RetraceStart(g_clock.next_retrace);
  EmuTime tick = TimerTickTime(g_clock.next_tick);
  return retrace < tick ? retrace : tick;
}

// Runs the earliest due event at its own time. The timer handler's work takes
// CPU time; the caller adds it to the work that was interrupted.
void FireNextEvent() {
  EmuTime retrace = RetraceStart(g_clock.next_retrace);
  EmuTime tick = TimerTickTime(g_clock.next_tick);
  if (retrace <= tick) {
    g_clock.now = retrace;
    ++g_clock.next_retrace;
    OnRetraceStart(retrace);
    HoldForHost(retrace);
    return;
  }
  g_clock.now = tick;
  ++g_clock.next_tick;
  if (g_clock.timer_handler && !g_clock.in_timer_handler) {
    g_clock.in_timer_handler = true;
    g_clock.timer_handler();
    g_clock.in_timer_handler = false;
  }
}

}  // namespace

EmuTime Now() {
  return g_clock.now;
}
EmuTime NextEventTime() {
  return NextEvent();
}

void Spend(EmuTime cost_ps) {
  EmuTime target = g_clock.now + cost_ps;
  for (EmuTime due = NextEvent(); due <= target; due = NextEvent()) {
    FireNextEvent();
    target += g_clock.now - due;  // time the interrupt took from the main flow
  }
  g_clock.now = target;
}

// A wait, not work: the time the interrupts take passes inside the wait, so
// it ends at t (later only when a handler that began before t runs past it).
void AdvanceTo(EmuTime t) {
  while (NextEvent() <= t) FireNextEvent();
  if (t > g_clock.now) g_clock.now = t;
}

EmuTime RetraceStart(int64_t frame) {
  return TimeOfDot(static_cast<Wide>(frame) * kDotsPerFrame +
                   kVgaRetraceStartLine * kVgaDotsPerLine);
}
EmuTime RetraceEnd(int64_t frame) {
  return TimeOfDot(static_cast<Wide>(frame) * kDotsPerFrame + kVgaRetraceEndLine * kVgaDotsPerLine);
}

bool InRetrace(EmuTime t) {
  int64_t line = static_cast<int64_t>(DotAt(t) % kDotsPerFrame) / kVgaDotsPerLine;
  return line >= kVgaRetraceStartLine && line < kVgaRetraceEndLine;
}

EmuTime NextRetraceEnd(EmuTime t) {
  int64_t frame = static_cast<int64_t>(DotAt(t) / kDotsPerFrame);
  EmuTime end = RetraceEnd(frame);
  return end > t ? end : RetraceEnd(frame + 1);
}

EmuTime NextRetraceStart(EmuTime t) {
  int64_t frame = static_cast<int64_t>(DotAt(t) / kDotsPerFrame);
  EmuTime start = RetraceStart(frame);
  return start > t ? start : RetraceStart(frame + 1);
}

EmuTime TimerTickTime(int64_t n) {
  Wide pit_clocks = static_cast<Wide>(n) * kPitDivisor;
  return static_cast<EmuTime>((pit_clocks * kPsPerSecond + kPitClockHz - 1) / kPitClockHz);
}

int64_t TimerTicksSinceStart() {
  return g_clock.next_tick - 1;
}

void SetTimerHandler(void (*handler)()) {
  g_clock.timer_handler = handler;
}

void ResetClock() {
  g_clock = ClockState{};
}

}  // namespace pc
