// SPDX-License-Identifier: GPL-2.0-or-later
// The live run's music: OPL2 register writes, stamped with emulated time,
// cross from the emulation thread to the audio thread through a lock-free
// single-producer, single-consumer queue; the audio thread applies each one
// at its own sample of the synthesizer (emulated time plus a fixed latency)
// and resamples the chip's 49,716 Hz to the device's rate.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "host/sound/chip_output.h"
#include "host/sound/device_clock.h"
#include "host/sound/resampler.h"
#include "host/sound/spsc_ring.h"
#include "opl2/opl2.h"
#include "pc/clock.h"

namespace host {

struct TimedOplWrite {
  pc::EmuTime time;
  uint8_t reg;
  uint8_t value;
};

// A full second of the densest music the player writes fits many times over.
inline constexpr size_t kOplQueueSlots = 16'384;

struct OplWriteQueue {
  SpscRing<TimedOplWrite, kOplQueueSlots> ring;  // written by the emulation thread
  std::atomic<uint64_t> dropped{0};              // writes that found the queue full
};

// The emulation thread: queues a write, or counts it dropped when the queue
// is full.
void OplQueuePush(OplWriteQueue& queue, pc::EmuTime time, uint8_t reg, uint8_t value);
// OplQueuePush as a pc::OplWriteListener (context: the queue).
void OplQueueListener(void* queue, pc::EmuTime time, uint8_t reg, uint8_t value);
// The audio thread: the oldest write without taking it; false when empty.
bool OplQueuePeek(OplWriteQueue& queue, TimedOplWrite* out);
void OplQueueDrop(OplWriteQueue& queue);

// From a register write's emulated time to the sample that carries it. The
// audio thread renders, at wall time w, the music of emulated time w minus
// this latency, so a write is on time as long as the emulation is less than
// this far behind the wall clock; the device's buffer comes on top on the way
// to the speaker.
inline constexpr pc::EmuTime kLiveSoundLatency_ps = 15 * pc::kPsPerSecond / 1000;

// A chip to take the place of the one playing, from the sample of emulated
// time `at` on (the player's jump to a moment of the song, the chip standing
// as it stands there); the writes queued before it (index below
// queue_index) are dropped then.
struct ChipHandoff {
  bool pending = false;
  opl::Opl2 chip;
  pc::EmuTime at = 0;
  uint64_t queue_index = 0;
};

struct LiveSound {
  opl::Opl2 chip;
  ChipHandoff handoff;
  ChipOutput output = ChipOutput::kLinear;
  Resampler resampler;
  int64_t chip_samples = 0;  // chip samples generated so far
  pc::EmuTime latency_ps = kLiveSoundLatency_ps;
  int64_t late_writes = 0;  // writes that came over 1 ms after their sample had been made
  // Set by the caller: the wall time (as emulated time) at which the buffer
  // being rendered goes to the device. Kept: the longest time from a write's
  // emulated time to the wall time its first sample goes to the device.
  pc::EmuTime buffer_wall = 0;
  pc::EmuTime largest_write_delay_ps = 0;
};

// False for a device rate the resampler cannot serve.
bool LiveSoundInit(LiveSound& sound, int device_rate_hz, pc::EmuTime latency_ps, ChipOutput output);
// The chip sample at which a write of emulated time t takes effect.
int64_t ChipSampleForWrite(const LiveSound& sound, pc::EmuTime t);
// The audio thread: the next `count` device samples, applying every queued
// write that falls due among them.
void LiveSoundRender(LiveSound& sound, OplWriteQueue& queue, int16_t* out, size_t count);

// A device that asks for its samples by callback, as its audio thread sees
// it: the device's clock and the music for it.
struct LiveSoundDevice {
  LiveSound sound;
  DeviceClock clock;
  int64_t samples = 0;  // given since the show's clock started
  // While the show waits: the wall time from which the device has asked for
  // its samples at its pace (none yet: -1), and the samples given since.
  pc::EmuTime steady_since = -1;
  int64_t steady_samples = 0;
  // Set once the device has kept its pace for kDeviceSteady_ps. The show's
  // clock waits for it: a device that starts late (an idle sound server,
  // Bluetooth headphones) would otherwise be handed the music of its first
  // second all at once.
  std::atomic<bool> taking{false};
  // The channels the sound leaves out (opl::Opl2::muted_channels), set by
  // any thread, taken at each fill.
  std::atomic<uint16_t> muted_channels{0};
};

// A sound server may ask for a first buffer at once and then for nothing
// until its sink wakes up, up to 2 s later: a device counts as started
// only once it has asked for its samples at its pace for this long.
inline constexpr pc::EmuTime kDeviceSteady_ps = 40 * pc::kPsPerSecond / 1000;

// False for a rate or buffer the device clock or the resampler cannot serve.
bool LiveSoundDeviceInit(LiveSoundDevice& device, int rate_hz, int buffer_samples,
                         ChipOutput output);

// The device's callback while the show still waits for it: `count` samples
// of silence, which follows no clock and plays no music. `wall` is the wall
// clock, from any zero; the device's pace is watched on it.
void LiveSoundFillWaiting(LiveSoundDevice& device, pc::EmuTime wall, int16_t* out, size_t count);

// The device's callback once the show's clock has started: the next `count`
// samples. `now` is the wall clock as emulated time since the show's clock
// started. The device's clock is followed from the first of these on, and
// the music rendered for it.
void LiveSoundFill(LiveSoundDevice& device, OplWriteQueue& queue, pc::EmuTime now, int16_t* out,
                   size_t count);

}  // namespace host
