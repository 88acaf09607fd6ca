// SPDX-License-Identifier: GPL-2.0-or-later
// The live run's audio device (SDL): the music of the OPL write queue, mono,
// 48 kHz or the device's own rate. Without a device, the show runs silent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/sound/live_sound.h"

namespace host {

inline constexpr int kAudioRateHz = 48'000;
// Device buffer: 10 ms at 48 kHz, well inside the 50 ms from a register
// write to the speaker together with kLiveSoundLatency_ps.
inline constexpr int kAudioBufferSamples = 480;

struct AudioOutFigures {
  bool open = false;           // the device played (not one given up)
  double open_started_s = -1;  // MonotonicSeconds: the open began, and the device was open
  double open_done_s = -1;
  int rate_hz = 0;
  int buffer_samples = 0;
  int64_t callbacks = 0;
  int64_t samples = 0;
  int64_t underruns = 0;         // callbacks that came a whole buffer later than the device's pace
  pc::EmuTime start_lag_ps = 0;  // the device's stream at its first callback, behind the wall clock
  pc::EmuTime largest_drift_ps = 0;  // ... and how far it drifted from that since
  double steer_ppm = 0;  // the device's rate against its nominal one, as last steered to
  int64_t late_writes = 0;
  pc::EmuTime largest_write_delay_ps = 0;  // a write's time to its sample going to the device
  int64_t dropped_writes = 0;
};

// The output device AudioOutOpen opens, by the name the list gives; empty
// (the start): the system's default.
void AudioOutSetDeviceName(const std::string& name);
// The output devices' names, as SDL's audio driver lists them (it may list
// none, as a sound server that takes only its default does); false, said on
// stderr, when SDL's audio does not start.
bool AudioOutListDevices(std::vector<std::string>& names);
// Starts opening SDL's audio and its default device (or the one named), paused, on a thread of
// its own: a sound server that does not answer (stopped, hung) holds up
// neither the window, nor its keys, nor the program's signals.
void AudioOutOpen(OplWriteQueue* queue, ChipOutput output);
// Starts playing as soon as the device is open. Until the emulated clock
// has started (LiveClockStart) the device is given silence; from then on
// the callback makes, at wall time w, the music of emulated time w minus
// kLiveSoundLatency_ps.
void AudioOutStart();
// Waits until the device takes samples at its pace, for at most limit_s
// from the start of the open; a break ends the wait (pc::CheckBreak).
// False when there is no sound, said on stderr: no device, or one that did
// not start in time, which is then given up for the rest of the run.
bool AudioOutAwait(double limit_s);
// The channels the sound leaves out from the next buffer on (bit n: channel
// n + 1); nothing without a device.
void AudioOutSetMutedChannels(uint16_t channels);
// From the sample of emulated time `at` on, `chip` plays in place of the
// device's chip, and the writes queued so far that are not yet played are
// dropped: a jump to another moment of the music. Nothing without a device.
void AudioOutHandOver(const opl::Opl2& chip, pc::EmuTime at);
// Silences and closes the device (any thread; the program's end). A device
// still being opened is left to its thread, which nothing waits for.
void AudioOutClose();
AudioOutFigures AudioOutGetFigures();

}  // namespace host
