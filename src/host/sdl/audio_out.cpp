// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL audio device behind the live music. The device is opened on a
// thread of its own; the callback runs on SDL's audio thread and touches
// only the LiveSoundDevice and the write queue.
#include "host/sdl/audio_out.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/live/clock/live_clock.h"
#include "host/output/program_name.h"
#include "host/sdl/library_noise.h"
#include "host/sound/device_clock.h"

namespace host {
namespace {

// How long the program's end waits for the device to close: a sound server
// stopped during the show holds SDL's audio thread, which closing joins.
constexpr std::chrono::milliseconds kCloseWait{500};

// kOpening: the opening thread is at work. kOpen: the device is ours (playing
// once started). kFailed: there is none. kGivenUp: it took too long, or the
// program is ending; a device that opens after all is closed again.
enum class OpenState { kClosed, kOpening, kOpen, kFailed, kGivenUp };

struct AudioOutState {
  std::mutex lock;  // over the fields below, between the opening thread and the rest
  OpenState state = OpenState::kClosed;
  SDL_AudioDeviceID device = 0;
  bool start_wanted = false;
  bool opened = false;             // the device's figures are there to read
  HeldStderr held;                 // standard error, held while the device is being opened
  std::string failure;             // why there is no device
  std::condition_variable closed;  // a closing thread is done
  bool closing = false;
  int buffer_samples = 0;
  double open_started_s = -1;
  double open_done_s = -1;
  // Set before the opening thread starts, read by the audio thread.
  std::unique_ptr<LiveSoundDevice> sound;
  OplWriteQueue* queue = nullptr;
  ChipOutput output = ChipOutput::kLinear;
};
// Never destroyed: an opening thread may still be held inside the sound
// server's library when the program ends.
AudioOutState& g_audio = *new AudioOutState;
// The output device asked for by name; empty: the default.
std::string g_device_name;

void FillAudio(void*, Uint8* stream, int bytes) {
  const size_t count = static_cast<size_t>(bytes) / sizeof(int16_t);
  auto* out = reinterpret_cast<int16_t*>(stream);
  // Until the show's clock has started the device is only being waited for;
  // while it is paused the music stands still with it.
  if (LiveClockStarted() && !LiveClockPaused())
    LiveSoundFill(*g_audio.sound, *g_audio.queue, LiveWallNow(), out, count);
  else
    LiveSoundFillWaiting(*g_audio.sound, LiveWallNow(), out, count);
}

// Standard error back, with what was written meanwhile less the sound
// library's lines; g_audio.lock held.
void ReleaseHeldStderr() {
  ReleaseStderr(g_audio.held, kAlsaLinePrefix);
}

// SDL's audio started and its default device opened, paused; 0 when there
// is none (the reason in *failure).
SDL_AudioDeviceID OpenDevice(SDL_AudioSpec* have, std::string* failure) {
  SDL_AudioSpec want = {};
  want.freq = kAudioRateHz;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kAudioBufferSamples;
  want.callback = FillAudio;
  SDL_AudioDeviceID device = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
    device = SDL_OpenAudioDevice(g_device_name.empty() ? nullptr : g_device_name.c_str(), 0, &want,
                                 have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    *failure = g_device_name.empty() ? SDL_GetError()
                                     : "no device '" + g_device_name + "': " + SDL_GetError();
    return 0;
  }
  if (!LiveSoundDeviceInit(*g_audio.sound, have->freq, have->samples, g_audio.output)) {
    *failure = "device rate " + std::to_string(have->freq) + " Hz";
    SDL_CloseAudioDevice(device);
    return 0;
  }
  return device;
}

// The open, on the opening thread. Only it waits on the sound server.
void OpenAndTell() {
  {
    std::lock_guard<std::mutex> hold(g_audio.lock);
    if (g_audio.state != OpenState::kOpening) return;
    g_audio.held = HoldStderr();
  }
  SDL_AudioSpec have = {};
  std::string failure;
  const SDL_AudioDeviceID device = OpenDevice(&have, &failure);
  std::unique_lock<std::mutex> hold(g_audio.lock);
  ReleaseHeldStderr();
  if (g_audio.state != OpenState::kOpening) {
    // Given up meanwhile: the show went on without it.
    hold.unlock();
    if (device != 0) SDL_CloseAudioDevice(device);
    return;
  }
  if (device == 0) {
    g_audio.failure = failure;
    g_audio.state = OpenState::kFailed;
    return;
  }
  g_audio.device = device;
  g_audio.buffer_samples = have.samples;
  g_audio.open_done_s = MonotonicSeconds();
  g_audio.opened = true;
  g_audio.state = OpenState::kOpen;
  if (g_audio.start_wanted) SDL_PauseAudioDevice(device, 0);
}

// SDL keeps per-thread data (its last error's text) that it gives back only
// for threads of its own; these two are the program's.
void OpenOnItsThread() {
  OpenAndTell();
  SDL_TLSCleanup();
}

void CloseOnItsThread(SDL_AudioDeviceID device) {
  SDL_CloseAudioDevice(device);
  SDL_TLSCleanup();
  std::lock_guard<std::mutex> hold(g_audio.lock);
  g_audio.closing = false;
  g_audio.closed.notify_all();
}

// The device is taking samples, or there will be none.
bool Settled() {
  std::lock_guard<std::mutex> hold(g_audio.lock);
  return g_audio.state == OpenState::kFailed ||
         (g_audio.state == OpenState::kOpen &&
          g_audio.sound->taking.load(std::memory_order_acquire));
}

// From now on the device is not waited for; one that is open stays paused
// (closing it would wait on the sound server). g_audio.lock held.
void GiveUp() {
  if (g_audio.state == OpenState::kOpen) SDL_PauseAudioDevice(g_audio.device, 1);
  if (g_audio.state == OpenState::kOpening || g_audio.state == OpenState::kOpen)
    g_audio.state = OpenState::kGivenUp;
  ReleaseHeldStderr();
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
  if (!started) std::fprintf(stderr, "%s: no sound (%s)\n", ProgramName(), SDL_GetError());
  return started;
}

void AudioOutOpen(OplWriteQueue* queue, ChipOutput output) {
  std::lock_guard<std::mutex> hold(g_audio.lock);
  g_audio.open_started_s = MonotonicSeconds();
  g_audio.sound = std::make_unique<LiveSoundDevice>();
  g_audio.queue = queue;
  g_audio.output = output;
  g_audio.state = OpenState::kOpening;
  std::thread(OpenOnItsThread).detach();
}

void AudioOutStart() {
  std::lock_guard<std::mutex> hold(g_audio.lock);
  g_audio.start_wanted = true;
  if (g_audio.state == OpenState::kOpen) SDL_PauseAudioDevice(g_audio.device, 0);
}

bool AudioOutAwait(double limit_s) {
  const double left_s = g_audio.open_started_s + limit_s - MonotonicSeconds();
  const bool settled = LiveClockAwait(Settled, left_s > 0 ? left_s : 0);
  std::string failure;
  {
    std::lock_guard<std::mutex> hold(g_audio.lock);
    if (settled && g_audio.state == OpenState::kOpen) return true;
    if (g_audio.state == OpenState::kFailed) {
      failure = g_audio.failure;
    } else {
      GiveUp();
      char why[64];
      std::snprintf(why, sizeof why, "the sound device did not start within %g s", limit_s);
      failure = why;
    }
  }
  std::fprintf(stderr, "%s: no sound (%s)\n", ProgramName(), failure.c_str());
  return false;
}

void AudioOutClose() {
  std::unique_lock<std::mutex> hold(g_audio.lock);
  if (g_audio.state != OpenState::kOpen) {
    GiveUp();
    return;
  }
  // Silent at once (pausing waits only for a callback that runs); the
  // close itself is waited for a while at most.
  SDL_PauseAudioDevice(g_audio.device, 1);
  g_audio.state = OpenState::kClosed;
  g_audio.closing = true;
  std::thread(CloseOnItsThread, g_audio.device).detach();
  g_audio.closed.wait_for(hold, kCloseWait, [] { return !g_audio.closing; });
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
  handoff.queue_index = SpscWrittenCount(g_audio.queue->ring);
  handoff.pending = true;
  SDL_UnlockAudioDevice(g_audio.device);
}

AudioOutFigures AudioOutGetFigures() {
  std::lock_guard<std::mutex> hold(g_audio.lock);
  // While the device plays its thread is stopped for the copy.
  const bool playing = g_audio.state == OpenState::kOpen;
  if (playing) SDL_LockAudioDevice(g_audio.device);
  AudioOutFigures f;
  f.open_started_s = g_audio.open_started_s;
  f.open_done_s = g_audio.open_done_s;
  f.buffer_samples = g_audio.buffer_samples;
  if (g_audio.opened) {
    const DeviceClock& clock = g_audio.sound->clock;
    f.open = g_audio.state != OpenState::kGivenUp;  // not one that opened but never started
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
  if (playing) SDL_UnlockAudioDevice(g_audio.device);
  return f;
}

}  // namespace host
