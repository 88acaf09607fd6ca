// SPDX-License-Identifier: GPL-2.0-or-later
// The host's taps on the AdLib card: every register write, stamped with the
// emulated time, recorded as audio (WAV), a text log, VGM and DRO. The music
// kit's observer tells the captures its ticks and the song's loop.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "host/output/temp_output.h"
#include "host/sound/chip_output.h"
#include "opl2/opl2.h"
#include "pc/clock.h"

namespace host {

// Empty paths are not recorded.
struct CaptureOptions {
  std::string wav_path, opl_log_path, vgm_path, dro_path;
  // The WAV's samples: linear, or through the chip's DAC. The register-level
  // outputs are the same either way.
  ChipOutput wav_output = ChipOutput::kLinear;
  // The channels the WAV leaves out (bit n: channel n + 1; the register-level
  // outputs keep every write), the chip's sample it starts with (from the
  // program's start; the chip renders silently up to it), and its rate (the
  // chip's own, or through the host's resampler).
  uint16_t wav_muted_channels = 0;
  int64_t wav_first_sample = 0;
  int wav_rate_hz = opl::kOplRateHz;
  // The WAV's name in messages, when it is written where it takes that name
  // only later (a recording's directory); "": wav_path.
  std::string wav_shown_as = std::string();
  // What the outputs may take the place of when they are whole (hscplay
  // --force: a regular file); by default only a name where nothing stands.
  AtItsName at_name = AtItsName::kNothing;
  // Called once, at the first output that cannot be written while the
  // capture runs, after its one line on stderr; that output is already
  // removed, the others stay open for FinishCapture. The intro ends the run
  // here; nullptr: the capture goes on with the outputs that are left.
  void (*on_failure)() = nullptr;
  // The emulated time the recordings end at, however long the clock runs on:
  // writes after it are left out, and the WAV holds the samples up to it.
  pc::EmuTime end_time = std::numeric_limits<pc::EmuTime>::max();
};

// Attaches to the AdLib card and to the music kit's observer; false (with a
// message on stderr, and every file it made removed again) when a file
// cannot be created or the card has no room for another listener. Never
// overwrites an existing file: an existing path is an error (unless
// at_name allows it). Each file is written under a hidden name beside its
// own (host/output/temp_output.h) and takes its name when it is finished;
// those that killed runs left in the same directories are cleared away.
// An output that reaches the most its format can hold (a VGM's 27 hours, a
// WAV's 4 GB) ends there, whole, said once on stderr; the others go on.
bool StartCapture(const CaptureOptions& options);

// Renders audio up to pc::Now() (or the end time, if earlier), completes every header, closes every
// file, gives it its name and takes the listener off the card (called once at the run's end). False
// when any output failed, now or during the run: each such output was said on stderr in one line
// and removed, so every file left under a name asked for is whole. True when nothing is capturing.
bool FinishCapture();

// Closes and removes every file of the capture, for a start that fails
// after StartCapture or a run that ends before it showed anything;
// harmless when nothing is capturing.
void CancelCapture();

}  // namespace host
