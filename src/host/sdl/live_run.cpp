// SPDX-License-Identifier: GPL-2.0-or-later
// The live run on SDL: the window and the audio device as the live session's
// screen. The emulation runs on the program's main thread, as it does
// headless; the window has a thread of its own and the music SDL's audio
// thread.
#include "host/sdl/live_run.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/live/clock/live_clock.h"
#include "host/output/program_name.h"
#include "host/run/live_session.h"
#include "host/run/run_end.h"
#include "host/sdl/audio_out.h"
#include "host/sdl/window.h"
#include "pc/machine.h"

namespace host {
namespace {

void CloseSoundThenWindow() {
  AudioOutClose();
  WindowStop();
}

bool OpenSound(OplWriteQueue* queue, ChipOutput output) {
  AudioOutOpen(queue, output);
  return true;
}

void WriteSdlFigures(std::FILE* f, double started_s) {
  const AudioOutFigures audio = AudioOutGetFigures();
  const WindowFigures window = WindowGetFigures();
  // Start-up: each step's time from the program's start, -1 where it did not happen.
  const auto since_start_ms = [started_s](double t) {
    return t >= 0 ? (t - started_s) * 1e3 : -1.0;
  };
  std::fprintf(f, "startup_video_ms\t%.1f\n", since_start_ms(window.video_started_s));
  std::fprintf(f, "startup_window_ms\t%.1f\n", since_start_ms(window.window_created_s));
  std::fprintf(f, "startup_renderer_ms\t%.1f\n", since_start_ms(window.renderer_ready_s));
  std::fprintf(f, "startup_window_shown_ms\t%.1f\n", since_start_ms(window.window_shown_s));
  std::fprintf(f, "startup_sound_from_ms\t%.1f\n", since_start_ms(audio.open_started_s));
  std::fprintf(f, "startup_sound_ms\t%.1f\n", since_start_ms(audio.open_done_s));
  std::fprintf(f, "first_frame_ms\t%.1f\n", since_start_ms(window.first_frame_wall_s));
  // On CLOCK_MONOTONIC, for a launcher that knows when it ran exec.
  std::fprintf(f, "first_frame_monotonic_s\t%.6f\n", window.first_frame_wall_s);
  std::fprintf(f, "presents\t%lld\n", static_cast<long long>(window.presents));
  std::fprintf(f, "renderer\t%s\nvsync\t%d\nrefresh_hz\t%d\n", window.renderer.c_str(),
               window.vsync ? 1 : 0, window.refresh_hz);
  std::fprintf(f, "audio_open\t%d\naudio_rate_hz\t%d\naudio_buffer_samples\t%d\n",
               audio.open ? 1 : 0, audio.rate_hz, audio.buffer_samples);
  std::fprintf(f, "audio_callbacks\t%lld\naudio_underruns\t%lld\n",
               static_cast<long long>(audio.callbacks), static_cast<long long>(audio.underruns));
  std::fprintf(f, "audio_start_lag_ms\t%.3f\n", static_cast<double>(audio.start_lag_ps) * 1e-9);
  std::fprintf(f, "audio_largest_drift_ms\t%.3f\n",
               static_cast<double>(audio.largest_drift_ps) * 1e-9);
  std::fprintf(f, "audio_steer_ppm\t%.1f\n", audio.steer_ppm);
  std::fprintf(f, "largest_write_to_device_ms\t%.3f\n",
               static_cast<double>(audio.largest_write_delay_ps) * 1e-9);
  std::fprintf(f, "opl_late_writes\t%lld\nopl_dropped_writes\t%lld\n",
               static_cast<long long>(audio.late_writes),
               static_cast<long long>(audio.dropped_writes));
}

// The window has no work of its own at a retrace. The device is opened on
// a thread of its own: whether there is one is known only by the wait for it.
constexpr LiveScreen kSdlScreen = {
    nullptr,       WindowTakeScanByte, WindowShowEnded,      WindowDismissed, OpenSound,
    AudioOutStart, AudioOutAwait,      CloseSoundThenWindow, WriteSdlFigures,
};

bool HasDisplayServer() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

int NoDisplay(const std::string& why) {
  std::fprintf(stderr, "%s: no display to open a window on (%s); try --headless\n", ProgramName(),
               why.c_str());
  return kHostFailureExitCode;
}

}  // namespace

int RunLive(const Options& options) {
  const double started_s = MonotonicSeconds();
  if (!HasDisplayServer()) return NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
  pc::InstallBreakHandlers();
  std::string error;
  if (!WindowStart(&error)) return NoDisplay(error);
  RunLiveSession(options, kSdlScreen, started_s);
}

}  // namespace host
