// SPDX-License-Identifier: GPL-2.0-or-later
// The chip in the page's sound output. page/sound_worklet.js makes a second
// instance of the page's module in the browser's audio thread and calls only
// these exports in it: the register writes the program hands over go into a
// LiveSound, which renders the music as the output plays it, so the samples
// never cross threads. The program itself never runs in that instance (no
// constructor runs either: everything here is constant-initialized).
#include "host/web/page_synth.h"

#include <algorithm>
#include <cstdint>

#include "host/sound/live_sound.h"
#include "host/web/page_calls.h"
#include "opl2/opl2.h"

namespace host {
namespace {

// The output asks for 128 samples at a time (a ScriptProcessorNode for
// more, which the script then takes in pieces).
constexpr int kBlockSamples = 1024;

struct PageSynth {
  LiveSound sound;
  OplWriteQueue queue;
  TimedOplWrite taken[kPageSynthWrites];
  int16_t block[kBlockSamples];
  float samples[kBlockSamples];
};
constinit PageSynth g_synth{};

// False before an open, and after one at a rate the resampler cannot serve.
bool Playable() {
  return g_synth.sound.resampler.input_rate_hz != 0;
}

}  // namespace
}  // namespace host

using host::g_synth;

// Starts the music over, silent, at `rate_hz`: false for a rate the
// resampler cannot serve.
PAGE_EXPORT(web_synth_open) bool web_synth_open(int rate_hz, bool dac) {
  host::SpscDropAll(g_synth.queue.ring);
  return host::LiveSoundInit(g_synth.sound, rate_hz, 0,
                             dac ? host::ChipOutput::kDac : host::ChipOutput::kLinear);
}

// Where the script puts the writes of a message (room for kPageSynthWrites).
PAGE_EXPORT(web_synth_writes) host::TimedOplWrite* web_synth_writes() {
  return g_synth.taken;
}

// Queues the first `count` writes put there; `latency_ps` is the program's
// lead of the music over its emulated clock from now on.
PAGE_EXPORT(web_synth_take) void web_synth_take(int count, double latency_ps) {
  for (int i = 0; i < count && i < host::kPageSynthWrites; ++i) {
    const host::TimedOplWrite& write = g_synth.taken[i];
    host::OplQueuePush(g_synth.queue, write.time, write.reg, write.value);
  }
  g_synth.sound.latency_ps = static_cast<pc::EmuTime>(latency_ps);
}

// The next `count` samples (at most kBlockSamples) as floats at
// web_synth_samples; returns how many are not silent.
PAGE_EXPORT(web_synth_render) int web_synth_render(int count) {
  const int n = count < host::kBlockSamples ? count : host::kBlockSamples;
  if (!host::Playable()) {
    std::fill_n(g_synth.samples, n, 0.0f);
    return 0;
  }
  host::LiveSoundRender(g_synth.sound, g_synth.queue, g_synth.block, static_cast<size_t>(n));
  int loud = 0;
  for (int i = 0; i < n; ++i) {
    loud += g_synth.block[i] != 0;
    g_synth.samples[i] = static_cast<float>(g_synth.block[i]) * (1.0f / 32768);
  }
  return loud;
}

// Moves the music on by `count` output samples without rendering them (an
// output that starts late, or one handed too much ahead): the writes due in
// between take effect at once, one after another.
PAGE_EXPORT(web_synth_skip) void web_synth_skip(int count) {
  host::LiveSound& sound = g_synth.sound;
  if (!host::Playable()) return;
  sound.chip_samples += int64_t{count} * opl::kOplRateHz / sound.resampler.output_rate_hz;
  host::TimedOplWrite write;
  while (host::OplQueuePeek(g_synth.queue, &write) &&
         host::ChipSampleForWrite(sound, write.time) <= sound.chip_samples) {
    opl::WriteRegister(sound.chip, write.reg, write.value);
    host::OplQueueDrop(g_synth.queue);
  }
}

PAGE_EXPORT(web_synth_samples) const float* web_synth_samples() {
  return g_synth.samples;
}

// Writes that came too late for their sample, and those the queue had no
// room for.
PAGE_EXPORT(web_synth_late_writes) double web_synth_late_writes() {
  return static_cast<double>(g_synth.sound.late_writes);
}
PAGE_EXPORT(web_synth_dropped_writes) double web_synth_dropped_writes() {
  return static_cast<double>(g_synth.queue.dropped.load());
}
