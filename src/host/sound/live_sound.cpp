// SPDX-License-Identifier: GPL-2.0-or-later
// The audio thread's half of the live music.
#include "host/sound/live_sound.h"

#include <algorithm>
#include <cstring>

#include "host/sound/sample_time.h"

namespace host {
namespace {

// Chip samples made at a time between two looks at the queue.
constexpr size_t kChipChunkSamples = 64;
// A write counts as late when its sample was made over 1 ms before it came;
// following the device's clock moves the mapping by fractions of that.
constexpr int64_t kLateToleranceSamples = opl::kOplRateHz / 1000;

}  // namespace

void OplQueuePush(OplWriteQueue& queue, pc::EmuTime time, uint8_t reg, uint8_t value) {
  if (!SpscPush(queue.ring, TimedOplWrite{time, reg, value}))
    queue.dropped.fetch_add(1, std::memory_order_relaxed);
}

void OplQueueListener(void* queue, pc::EmuTime time, uint8_t reg, uint8_t value) {
  OplQueuePush(*static_cast<OplWriteQueue*>(queue), time, reg, value);
}

bool OplQueuePeek(OplWriteQueue& queue, TimedOplWrite* out) {
  return SpscPeek(queue.ring, out);
}

void OplQueueDrop(OplWriteQueue& queue) {
  SpscDrop(queue.ring);
}

bool LiveSoundInit(LiveSound& sound, int device_rate_hz, pc::EmuTime latency_ps,
                   ChipOutput output) {
  opl::Reset(sound.chip);
  sound.output = output;
  sound.chip_samples = 0;
  sound.latency_ps = latency_ps;
  sound.late_writes = 0;
  return ResamplerInit(sound.resampler, opl::kOplRateHz, device_rate_hz);
}

int64_t ChipSampleForWrite(const LiveSound& sound, pc::EmuTime t) {
  return SampleAtTime(t + sound.latency_ps, opl::kOplRateHz);
}

void LiveSoundRender(LiveSound& sound, OplWriteQueue& queue, int16_t* out, size_t count) {
  size_t done = 0;
  int16_t chunk[kChipChunkSamples];
  for (;;) {
    done += ResamplerPull(sound.resampler, out + done, count - done);
    if (done == count) return;
    // Writes due up to the next chip sample go in first; the chunk then ends
    // where the next write falls due.
    size_t chunk_samples = kChipChunkSamples;
    if (sound.handoff.pending) {
      const int64_t due = ChipSampleForWrite(sound, sound.handoff.at);
      if (due <= sound.chip_samples) {
        SpscDropBefore(queue.ring, sound.handoff.queue_index);
        const uint16_t muted = sound.chip.muted_channels;
        sound.chip = sound.handoff.chip;
        sound.chip.muted_channels = muted;
        sound.handoff.pending = false;
      } else {
        chunk_samples = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(chunk_samples), due - sound.chip_samples));
      }
    }
    TimedOplWrite write;
    while (OplQueuePeek(queue, &write)) {
      const int64_t due = ChipSampleForWrite(sound, write.time);
      if (due > sound.chip_samples) {
        chunk_samples = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(chunk_samples), due - sound.chip_samples));
        break;
      }
      if (due + kLateToleranceSamples < sound.chip_samples) ++sound.late_writes;
      const int64_t output_index = static_cast<int64_t>(done) + kResamplerDelayInputSamples;
      const pc::EmuTime delay = sound.buffer_wall +
                                output_index * pc::kPsPerSecond / sound.resampler.output_rate_hz -
                                write.time;
      sound.largest_write_delay_ps = std::max(sound.largest_write_delay_ps, delay);
      opl::WriteRegister(sound.chip, write.reg, write.value);
      OplQueueDrop(queue);
    }
    GenerateChipOutput(sound.chip, sound.output, chunk, chunk_samples);
    sound.chip_samples += static_cast<int64_t>(chunk_samples);
    // The resampler ran dry, so it has room for a whole chunk.
    ResamplerPush(sound.resampler, chunk, chunk_samples);
  }
}

bool LiveSoundDeviceInit(LiveSoundDevice& device, int rate_hz, int buffer_samples,
                         ChipOutput output) {
  device.samples = 0;
  device.steady_since = -1;
  device.steady_samples = 0;
  device.taking.store(false);
  return DeviceClockInit(device.clock, rate_hz, buffer_samples) &&
         LiveSoundInit(device.sound, rate_hz, kLiveSoundLatency_ps, output);
}

void LiveSoundFillWaiting(LiveSoundDevice& device, pc::EmuTime wall, int16_t* out, size_t count) {
  std::memset(out, 0, count * sizeof *out);
  if (device.taking.load(std::memory_order_relaxed)) return;
  // More than two buffers behind its pace, the device had stopped asking:
  // its pace is watched again from this callback.
  const pc::EmuTime given = SamplesToPs(device.steady_samples, device.clock.rate_hz);
  if (device.steady_since < 0 || wall - device.steady_since > given + 2 * device.clock.buffer_ps) {
    device.steady_since = wall;
    device.steady_samples = 0;
  }
  device.steady_samples += static_cast<int64_t>(count);
  if (wall - device.steady_since >= kDeviceSteady_ps)
    device.taking.store(true, std::memory_order_release);
}

void LiveSoundFill(LiveSoundDevice& device, OplWriteQueue& queue, pc::EmuTime now, int16_t* out,
                   size_t count) {
  DeviceClockFollow(device.clock, now, device.samples);
  ResamplerSetOutputRate(device.sound.resampler, device.clock.steer_rate_hz);
  device.sound.latency_ps = DeviceClockLatency(device.clock, kLiveSoundLatency_ps);
  device.sound.buffer_wall = now;
  device.sound.chip.muted_channels = device.muted_channels.load(std::memory_order_relaxed);
  LiveSoundRender(device.sound, queue, out, count);
  device.samples += static_cast<int64_t>(count);
}

}  // namespace host
