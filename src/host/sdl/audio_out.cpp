// The SDL audio device behind the live music. The callback runs on SDL's
// audio thread and touches only the LiveSoundDevice and the write queue.
#include "host/sdl/audio_out.h"

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "host/live/live_clock.h"
#include "host/run/run_end.h"
#include "host/sdl/library_noise.h"
#include "host/sound/device_clock.h"

namespace host {
namespace {

struct AudioOutState {
  SDL_AudioDeviceID device = 0;
  std::unique_ptr<LiveSoundDevice> sound;  // kept by the audio thread
  OplWriteQueue* queue = nullptr;
  int buffer_samples = 0;
  double open_started_s = -1;
  double open_done_s = -1;
};
AudioOutState g_audio;
// Leads the device's messages; the program that opens the device names itself.
const char* g_program_name = kProgramName;
// The output device asked for by name; empty: the default.
std::string g_device_name;

void FillAudio(void*, Uint8* stream, int bytes) {
  const size_t count = static_cast<size_t>(bytes) / sizeof(int16_t);
  // Until the show's clock has started the device is only being waited for.
  const std::optional<pc::EmuTime> now =
      LiveClockStarted() ? std::optional<pc::EmuTime>(LiveWallNow()) : std::nullopt;
  LiveSoundFill(*g_audio.sound, *g_audio.queue, now, reinterpret_cast<int16_t*>(stream), count);
}

// SDL's audio started and its default device opened, with the sound
// libraries' own lines kept off standard error; 0 when there is none.
SDL_AudioDeviceID OpenDevice(const SDL_AudioSpec& want, SDL_AudioSpec* have) {
  HeldStderr held = HoldStderr();
  SDL_AudioDeviceID device = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
    device = SDL_OpenAudioDevice(g_device_name.empty() ? nullptr : g_device_name.c_str(), 0, &want,
                                 have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  ReleaseStderr(held, kAlsaLinePrefix);
  return device;
}

}  // namespace

void AudioOutSetDeviceName(const std::string& name) {
  g_device_name = name;
}

bool AudioOutListDevices(std::vector<std::string>& names) {
  HeldStderr held = HoldStderr();
  const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  const int count = started ? SDL_GetNumAudioDevices(0) : -1;
  for (int i = 0; i < count; ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.emplace_back(name);
  ReleaseStderr(held, kAlsaLinePrefix);
  if (!started) std::fprintf(stderr, "%s: no sound (%s)\n", g_program_name, SDL_GetError());
  return started;
}

bool AudioOutOpen(OplWriteQueue* queue, ChipOutput output) {
  g_audio.open_started_s = MonotonicSeconds();
  SDL_AudioSpec want = {};
  want.freq = kAudioRateHz;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kAudioBufferSamples;
  want.callback = FillAudio;
  SDL_AudioSpec have = {};
  g_audio.sound = std::make_unique<LiveSoundDevice>();
  g_audio.queue = queue;
  g_audio.device = OpenDevice(want, &have);
  if (g_audio.device == 0 && !g_device_name.empty()) {
    std::fprintf(stderr, "%s: no sound device '%s' (%s)\n", g_program_name, g_device_name.c_str(),
                 SDL_GetError());
    return false;
  }
  if (g_audio.device == 0) {
    std::fprintf(stderr, "%s: no sound (%s)\n", g_program_name, SDL_GetError());
    return false;
  }
  if (!LiveSoundDeviceInit(*g_audio.sound, have.freq, have.samples, output)) {
    std::fprintf(stderr, "%s: no sound (device rate %d Hz)\n", g_program_name, have.freq);
    SDL_CloseAudioDevice(g_audio.device);
    g_audio.device = 0;
    return false;
  }
  g_audio.buffer_samples = have.samples;
  g_audio.open_done_s = MonotonicSeconds();
  return true;
}

void AudioOutStart() {
  if (g_audio.device == 0) return;
  SDL_PauseAudioDevice(g_audio.device, 0);
}

bool AudioOutTaking() {
  return g_audio.device != 0 && g_audio.sound->taking.load(std::memory_order_acquire);
}

void AudioOutClose() {
  if (g_audio.device == 0) return;
  SDL_CloseAudioDevice(g_audio.device);
  g_audio.device = 0;
}

void AudioOutSetMutedChannels(uint16_t channels) {
  if (g_audio.sound) g_audio.sound->muted_channels.store(channels, std::memory_order_relaxed);
}

void AudioOutHandOver(const opl::Opl2& chip, pc::EmuTime at) {
  if (g_audio.device == 0 || !g_audio.sound) return;
  SDL_LockAudioDevice(g_audio.device);
  ChipHandoff& handoff = g_audio.sound->sound.handoff;
  handoff.chip = chip;
  handoff.at = at;
  handoff.queue_index = g_audio.queue->written.load(std::memory_order_acquire);
  handoff.pending = true;
  SDL_UnlockAudioDevice(g_audio.device);
}

AudioOutFigures AudioOutGetFigures() {
  // While the device is open its thread is stopped for the copy.
  if (g_audio.device != 0) SDL_LockAudioDevice(g_audio.device);
  AudioOutFigures f;
  f.open_started_s = g_audio.open_started_s;
  f.open_done_s = g_audio.open_done_s;
  f.buffer_samples = g_audio.buffer_samples;
  if (g_audio.sound) {
    const DeviceClock& clock = g_audio.sound->clock;
    f.open = clock.rate_hz != 0;
    f.rate_hz = clock.rate_hz;
    f.callbacks = clock.callbacks;
    f.samples = g_audio.sound->samples;
    f.underruns = clock.underruns;
    f.start_lag_ps = clock.start_lag_ps;
    f.largest_drift_ps = clock.largest_drift_ps;
    f.steer_ppm = clock.steer * 1e6;
    f.late_writes = g_audio.sound->sound.late_writes;
    f.largest_write_delay_ps = g_audio.sound->sound.largest_write_delay_ps;
  }
  if (g_audio.queue) f.dropped_writes = g_audio.queue->dropped.load();
  if (g_audio.device != 0) SDL_UnlockAudioDevice(g_audio.device);
  return f;
}

void AudioOutSetProgramName(const char* name) {
  g_program_name = name;
}

}  // namespace host
