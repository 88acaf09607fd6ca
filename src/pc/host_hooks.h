// SPDX-License-Identifier: GPL-2.0-or-later
// What the host attaches to the emulated PC, all in this one place: how the
// clock moves (the pace), where the VGA's frames go, what holds the clock to
// the wall clock and what follows at each retrace, who hears the AdLib card,
// and what runs at the program's end. None of it is device state:
// ResetMachine leaves it as it is, and DetachHost takes it all off.
#pragma once

#include <cstdint>

#include "pc/clock.h"
#include "pc/emulated_side.h"

namespace pc {

// How the clock moves.
// kMachine: the work done advances the clock by what it cost on the period PC;
//   a frame is handed over at each retrace.
// kFrame: as kMachine, but WaitRetrace jumps to the end of the next retrace and
//   frames are handed over only at the system's drawing events.
// kLive: as kMachine, and the clock is held back to the wall clock.
enum class Pace { kMachine, kFrame, kLive };
void SetPace(Pace pace);
Pace CurrentPace();

// What the screen shows, handed to the frame sink.
struct FrameView {
  EmuTime time;
  uint8_t mode;            // kModeGraphics13h or kModeText03h
  const uint8_t* display;  // kDisplayBytes
  const uint8_t* text;     // kTextBytes
  const uint8_t* dac;      // kDacBytes, 6-bit components
};
using FrameSink = void (*)(const FrameView& frame);
void SetFrameSink(FrameSink sink);

// Called at each retrace with the emulated time; the live host blocks here
// until the wall clock allows the clock to run on. nullptr: never blocks.
using Pacer = void (*)(EmuTime emulated_now);
void SetPacer(Pacer pacer);

// Called at each retrace just after the pacer, with the same time: the
// host's own work there (a live run's keys in), which never waits.
// nullptr: none.
using RetraceStep = void (*)(EmuTime emulated_now);
void SetRetraceStep(RetraceStep step);

// Every AdLib register write, stamped with the emulated time. Listeners hear
// every write in the order they were added; false when all kMaxOplListeners
// places are taken (nothing is added).
using OplWriteListener = void (*)(void* context, EmuTime time, uint8_t reg, uint8_t value);
inline constexpr int kMaxOplListeners = 8;
[[nodiscard]] bool AddOplListener(OplWriteListener listener, void* context);
// Takes off the listener added with this context (a capture that ends);
// false when it is not there.
bool RemoveOplListener(OplWriteListener listener, void* context);

// Runs when the program ends (Terminate), the last added first; false when
// all kMaxExitHooks places are taken (nothing is added).
inline constexpr int kMaxExitHooks = 8;
[[nodiscard]] bool AddExitHook(void (*hook)());

// Every hook off and the pace back to kMachine (tests; a host's start).
void DetachHost();

}  // namespace pc
