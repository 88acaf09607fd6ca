// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated clock and the events that fall due on it: the start of each
// vertical retrace (where the host takes its frames) and the timer tick.
#include "pc/clock.h"

#include "pc/devices.h"

namespace pc {
namespace {

using Wide = __int128;

// Time of dot d of the VGA's dot clock, rounded up so that DotAt() of the
// result is d again.
constexpr EmuTime TimeOfDot(Wide dot) {
  return static_cast<EmuTime>((dot * kPsPerSecond + kVgaDotClockHz - 1) / kVgaDotClockHz);
}
Wide DotAt(EmuTime t) {
  return static_cast<Wide>(t) * kVgaDotClockHz / kPsPerSecond;
}

constexpr int64_t kDotsPerFrame = kVgaDotsPerLine * kVgaLinesPerFrame;

constexpr EmuTime RetraceStartOf(int64_t frame) {
  return TimeOfDot(static_cast<Wide>(frame) * kDotsPerFrame +
                   kVgaRetraceStartLine * kVgaDotsPerLine);
}
constexpr EmuTime RetraceEndOf(int64_t frame) {
  return TimeOfDot(static_cast<Wide>(frame) * kDotsPerFrame + kVgaRetraceEndLine * kVgaDotsPerLine);
}
constexpr EmuTime FrameBeginOf(int64_t frame) {
  return TimeOfDot(static_cast<Wide>(frame) * kDotsPerFrame);
}
constexpr EmuTime TimerTickTimeOf(int64_t n) {
  const Wide pit_clocks = static_cast<Wide>(n) * kPitDivisor;
  return static_cast<EmuTime>((pit_clocks * kPsPerSecond + kPitClockHz - 1) / kPitClockHz);
}

struct ClockState {
  EmuTime now = 0;
  int64_t next_retrace = 0;  // frame whose retrace start is the next event
  int64_t next_tick = 1;     // number of the next timer tick
  // Their times, kept with them: every Spend asks for the next event, and
  // working them out each time (128-bit divisions) cost more than the work.
  EmuTime next_retrace_time = RetraceStartOf(0);
  EmuTime next_tick_time = TimerTickTimeOf(1);
  void (*timer_handler)() = nullptr;
  bool in_timer_handler = false;
  // The frame of the latest question about the retrace (the program polls
  // the status port in loops): its times, so that most questions need no
  // division. frame < 0: none yet.
  struct FrameTimes {
    int64_t frame = -1;
    EmuTime begin = 0, end = 0;  // [begin, end): the frame's dots
    EmuTime retrace_start = 0, retrace_end = 0;
  } frame_times;
};
ClockState g_clock;

// A time t lies in frame f exactly when FrameBeginOf(f) <= t <
// FrameBeginOf(f + 1), as the dot times are rounded up.
const ClockState::FrameTimes& FrameTimesAt(EmuTime t) {
  ClockState::FrameTimes& f = g_clock.frame_times;
  if (f.frame < 0 || t < f.begin || t >= f.end) {
    const int64_t frame = static_cast<int64_t>(DotAt(t) / kDotsPerFrame);
    f = {frame, FrameBeginOf(frame), FrameBeginOf(frame + 1), RetraceStartOf(frame),
         RetraceEndOf(frame)};
  }
  return f;
}

EmuTime NextEvent() {
  return g_clock.next_retrace_time < g_clock.next_tick_time ? g_clock.next_retrace_time
                                                            : g_clock.next_tick_time;
}

// Runs the earliest due event at its own time. The timer handler's work takes
// CPU time; the caller adds it to the work that was interrupted.
void FireNextEvent() {
  const EmuTime retrace = g_clock.next_retrace_time;
  const EmuTime tick = g_clock.next_tick_time;
  if (retrace <= tick) {
    g_clock.now = retrace;
    g_clock.next_retrace_time = RetraceStartOf(++g_clock.next_retrace);
    OnRetraceStart(retrace);
    HoldForHost(retrace);
    return;
  }
  g_clock.now = tick;
  g_clock.next_tick_time = TimerTickTimeOf(++g_clock.next_tick);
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
  return RetraceStartOf(frame);
}
EmuTime RetraceEnd(int64_t frame) {
  return RetraceEndOf(frame);
}

bool InRetrace(EmuTime t) {
  const ClockState::FrameTimes& f = FrameTimesAt(t);
  return t >= f.retrace_start && t < f.retrace_end;
}

EmuTime NextRetraceEnd(EmuTime t) {
  const ClockState::FrameTimes& f = FrameTimesAt(t);
  return f.retrace_end > t ? f.retrace_end : RetraceEndOf(f.frame + 1);
}

EmuTime NextRetraceStart(EmuTime t) {
  const ClockState::FrameTimes& f = FrameTimesAt(t);
  return f.retrace_start > t ? f.retrace_start : RetraceStartOf(f.frame + 1);
}

EmuTime TimerTickTime(int64_t n) {
  return TimerTickTimeOf(n);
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
