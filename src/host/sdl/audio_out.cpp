// The SDL audio device behind the live music. The callback runs on SDL's
// audio thread and touches only the LiveSound and the write queue.
#include "host/sdl/audio_out.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <memory>

#include "host/core/live_clock.h"

namespace host {
namespace {

constexpr int64_t kDriftAveragingBuffers = 16;

struct AudioOutState {
  SDL_AudioDeviceID device = 0;
  std::unique_ptr<LiveSound> sound;
  OplWriteQueue* queue = nullptr;
  int rate_hz = 0;
  int buffer_samples = 0;
  // Kept by the audio thread, read at the end.
  std::atomic<int64_t> callbacks{0};
  std::atomic<int64_t> samples{0};
  std::atomic<int64_t> underruns{0};
  pc::EmuTime buffer_ps = 0;
  // Kept by the audio thread alone.
  pc::EmuTime stream_start = 0;   // wall time of the first callback
  pc::EmuTime last_callback = 0;  // wall time of the latest callback
  pc::EmuTime behind_ps = 0;      // how far the stream lags the wall clock, averaged
  pc::EmuTime largest_drift_ps = 0;
};
AudioOutState g_audio;

// An underrun cannot be seen through SDL's callback; it shows as a callback
// that comes more than a whole buffer later than the device's pace asks: the
// device had run out and played silence.
void CountUnderrun(pc::EmuTime now) {
  const pc::EmuTime gap = now - g_audio.last_callback;
  if (gap > 2 * g_audio.buffer_ps) g_audio.underruns.fetch_add(1, std::memory_order_relaxed);
  g_audio.last_callback = now;
}

// The device plays on its own crystal, which runs a little faster or slower
// than the wall clock the emulation keeps to. Writes are placed by the
// device's own count of samples: the latency shrinks by what the stream has
// fallen behind the wall clock, averaged over a few buffers.
void FollowDeviceClock(pc::EmuTime now, int64_t samples_before) {
  const pc::EmuTime streamed = samples_before * pc::kPsPerSecond / g_audio.rate_hz;
  const pc::EmuTime behind = (now - g_audio.stream_start) - streamed;
  g_audio.behind_ps += (behind - g_audio.behind_ps) / kDriftAveragingBuffers;
  g_audio.sound->latency_ps = kLiveSoundLatency_ps - g_audio.behind_ps;
  const pc::EmuTime drift = g_audio.behind_ps < 0 ? -g_audio.behind_ps : g_audio.behind_ps;
  if (drift > g_audio.largest_drift_ps) g_audio.largest_drift_ps = drift;
}

void FillAudio(void*, Uint8* stream, int bytes) {
  const size_t count = static_cast<size_t>(bytes) / sizeof(int16_t);
  const int64_t before = g_audio.samples.load(std::memory_order_relaxed);
  const pc::EmuTime now = LiveWallNow();
  if (g_audio.callbacks.load(std::memory_order_relaxed) > 0) {
    CountUnderrun(now);
    FollowDeviceClock(now, before);
  } else {
    g_audio.stream_start = now;
    g_audio.last_callback = now;
  }
  g_audio.sound->buffer_wall = now;
  LiveSoundRender(*g_audio.sound, *g_audio.queue, reinterpret_cast<int16_t*>(stream), count);
  g_audio.samples.store(before + static_cast<int64_t>(count), std::memory_order_relaxed);
  g_audio.callbacks.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

bool AudioOutOpen(OplWriteQueue* queue) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "intro: no sound (%s)\n", SDL_GetError());
    return false;
  }
  SDL_AudioSpec want = {};
  want.freq = kAudioRateHz;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kAudioBufferSamples;
  want.callback = FillAudio;
  SDL_AudioSpec have = {};
  g_audio.sound = std::make_unique<LiveSound>();
  g_audio.queue = queue;
  g_audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (g_audio.device == 0) {
    std::fprintf(stderr, "intro: no sound (%s)\n", SDL_GetError());
    return false;
  }
  if (!LiveSoundInit(*g_audio.sound, have.freq, kLiveSoundLatency_ps)) {
    std::fprintf(stderr, "intro: no sound (device rate %d Hz)\n", have.freq);
    SDL_CloseAudioDevice(g_audio.device);
    g_audio.device = 0;
    return false;
  }
  g_audio.rate_hz = have.freq;
  g_audio.buffer_samples = have.samples;
  g_audio.buffer_ps = static_cast<pc::EmuTime>(have.samples) * pc::kPsPerSecond / have.freq;
  return true;
}

void AudioOutStart() {
  if (g_audio.device == 0) return;
  SDL_PauseAudioDevice(g_audio.device, 0);
}

void AudioOutClose() {
  if (g_audio.device == 0) return;
  SDL_CloseAudioDevice(g_audio.device);
  g_audio.device = 0;
}

AudioOutFigures AudioOutGetFigures() {
  AudioOutFigures f;
  f.open = g_audio.rate_hz != 0;
  f.rate_hz = g_audio.rate_hz;
  f.buffer_samples = g_audio.buffer_samples;
  f.callbacks = g_audio.callbacks.load();
  f.samples = g_audio.samples.load();
  f.underruns = g_audio.underruns.load();
  f.largest_drift_ps = g_audio.largest_drift_ps;
  if (g_audio.sound) {
    f.late_writes = g_audio.sound->late_writes;
    f.largest_write_delay_ps = g_audio.sound->largest_write_delay_ps;
  }
  if (g_audio.queue) f.dropped_writes = g_audio.queue->dropped.load();
  return f;
}

}  // namespace host
