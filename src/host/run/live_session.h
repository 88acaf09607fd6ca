// SPDX-License-Identifier: GPL-2.0-or-later
// The live run, the same for every screen: the emulated clock held to the
// wall clock, the newest frame offered to the screen at each retrace, the
// screen's keys on the emulated keyboard, the music through a timed sound
// queue, the end screen kept until dismissed and then left in the terminal.
// A screen layer (the SDL window, the browser) supplies the few calls below
// and nothing else.
//
// At each retrace, in this order: the frame offered (the frame sink); the
// clock held to the wall clock, and nothing else (the pacer, LiveClockHold);
// then the session's RetraceStep (pc::SetRetraceStep), which never waits:
// the lens scene watched (WatchLens), the screen's after_retrace, the
// screen's next key byte to the emulated keyboard, the lens figures.
#pragma once

#include <cstdint>
#include <cstdio>

#include "host/live/keys/lens_watch.h"
#include "host/run/options.h"
#include "host/sound/live_sound.h"
#include "pc/clock.h"

namespace host {

struct LiveScreen {
  // The screen's own work at each retrace, after the clock's hold and before
  // its key byte is taken: emulated_now is the retrace's time, lens what the
  // keyboard's samples told of the lens scene. nullptr: nothing to do.
  void (*after_retrace)(pc::EmuTime emulated_now, const LensNews& lens);
  // The next byte the keyboard sends, and nothing else; false when no key
  // has moved. Called once a retrace, just after after_retrace, so a quick
  // tap stays visible to a program that samples port 60h once per frame.
  bool (*take_scan_byte)(uint8_t* byte);
  // From now on a key or closing the screen dismisses the end screen.
  void (*show_ended)();
  bool (*dismissed)();
  // Opens the sound device over the queue, not yet playing (the screen may
  // go on opening it meanwhile); false (said on stderr) when there is none:
  // the show runs silent.
  bool (*open_sound)(OplWriteQueue* queue, ChipOutput output);
  // Starts the sound device, just before the emulated clock starts; until
  // then it plays silence.
  void (*start_sound)();
  // Waits until the device takes samples, for at most limit_s from the
  // start of its open, so that a device that starts late gets the music
  // from its start on; a break ends the wait. False when the show goes on
  // silent (said on stderr). nullptr: a screen whose sound keeps to the
  // emulated clock its own way, not waited for.
  bool (*await_sound)(double limit_s);
  // Silences the sound and then closes the screen; called once, at any end.
  void (*close)();
  // The layer's own figures as "name\tvalue" lines; started_s is when the
  // run began on MonotonicSeconds.
  void (*write_figures)(std::FILE* file, double started_s);
};

// Runs the program live on a screen that is already open; never returns.
[[noreturn]] void RunLiveSession(const Options& options, const LiveScreen& screen,
                                 double started_s);

}  // namespace host
