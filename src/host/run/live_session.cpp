// SPDX-License-Identifier: GPL-2.0-or-later
// The live run's set-up, pacing and end, on whatever screen is given.
#include "host/run/live_session.h"

#include <time.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/live/clock/live_clock.h"
#include "host/live/keys/lens_watch.h"
#include "host/live/screen/presenter.h"
#include "host/output/program_name.h"
#include "host/output/whole_new_file.h"
#include "host/picture/terminal_screen.h"
#include "host/record/recorder.h"
#include "host/run/end_notes.h"
#include "host/run/esc_schedule.h"
#include "host/run/recording_taps.h"
#include "host/run/run_end.h"
#include "host/run/run_tap.h"
#include "intro/intro.h"
#include "pc/clock.h"
#include "pc/host_hooks.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace host {
namespace {

constexpr int kShowEndedExitCode = 0;
constexpr char kStatsEnvironment[] = "INTRO_LIVE_STATS";

struct LiveSessionState {
  const LiveScreen* screen = nullptr;
  double started_s = 0;
  std::unique_ptr<OplWriteQueue> opl_queue;
  bool shut_down = false;
  // The lens scene is where the keyboard is sampled: CPU time over the
  // retraces in which it was.
  LensWatch lens;
  double cpu_s = 0;
  double lens_cpu_s = 0;
  int64_t lens_retraces = 0;
  double clock_started_s = -1;  // MonotonicSeconds when the emulated clock started
  bool sound_open = false;
  double sound_wait_s = 0;     // how long the clock waited for the sound device
  bool stats_refused = false;  // the figures' file was taken at the start
};
LiveSessionState g_session;

double ProcessCpuSeconds() {
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0.0;  // no such clock: no figure
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The session's work at each retrace (pc::SetRetraceStep), just after the
// clock's hold (the pacer, LiveClockHold): the lens scene watched, the
// screen's own work, then the emulated keyboard handed the next byte of the
// screen's keys.
void RetraceStep(pc::EmuTime emulated_now) {
  const LiveScreen& screen = *g_session.screen;
  const LensNews lens = WatchLens(g_session.lens, pc::KeyboardSamples());
  if (screen.after_retrace) screen.after_retrace(emulated_now, lens);
  uint8_t byte;
  if (screen.take_scan_byte(&byte)) pc::KeyboardSend(byte);
  const double cpu = ProcessCpuSeconds();
  if (lens.keys_read) {
    g_session.lens_cpu_s += cpu - g_session.cpu_s;
    ++g_session.lens_retraces;
  }
  g_session.cpu_s = cpu;
}

void OfferAndRecord(const pc::FrameView& frame) {
  PresenterOffer(frame);
  RecorderAddFrame(frame);
}

// The figures' file, or empty when none is asked for.
std::string StatsPath() {
  const char* path = std::getenv(kStatsEnvironment);
  return path ? path : "";
}

void SayStatsNotWritten(const std::string& path, int error) {
  std::fprintf(stderr, "%s: %s: %s\n", ProgramName(), kStatsEnvironment,
               WholeNewFileFailure(path, error).c_str());
}

// Never over anything of the user's: a name that is taken is said at the
// start, and the run goes on; the figures are a side output.
void CheckStatsPath() {
  const std::string path = StatsPath();
  if (path.empty()) return;
  if (const int error = WholeNewFileTaken(path)) {
    SayStatsNotWritten(path, error);
    g_session.stats_refused = true;
  }
}

void WriteFigures(const std::string& path) {
  WholeNewFile out;
  if (const int error = WholeNewFileOpen(out, path)) {
    SayStatsNotWritten(path, error);
    return;
  }
  std::FILE* f = out.file;
  const LiveClockStats clock = LiveClockFigures();
  const double span_s = clock.last_retrace_wall_s - clock.first_retrace_wall_s;
  const double frame_s = static_cast<double>(pc::RetraceStart(1) - pc::RetraceStart(0)) /
                         static_cast<double>(pc::kPsPerSecond);
  std::fprintf(f, "retraces\t%lld\n", static_cast<long long>(clock.retraces));
  std::fprintf(f, "retraces_per_second\t%.4f\n",
               span_s > 0 ? static_cast<double>(clock.retraces - 1) / span_s : 0.0);
  std::fprintf(f, "largest_lag_ms\t%.3f\n", static_cast<double>(clock.largest_lag_ps) * 1e-9);
  std::fprintf(f, "largest_lead_ms\t%.3f\n", static_cast<double>(clock.largest_lead_ps) * 1e-9);
  std::fprintf(f, "lens_seconds\t%.3f\n", static_cast<double>(g_session.lens_retraces) * frame_s);
  std::fprintf(
      f, "lens_cpu_percent\t%.2f\n",
      g_session.lens_retraces
          ? 100.0 * g_session.lens_cpu_s / (static_cast<double>(g_session.lens_retraces) * frame_s)
          : 0.0);
  std::fprintf(f, "startup_clock_ms\t%.1f\n",
               g_session.clock_started_s >= 0
                   ? (g_session.clock_started_s - g_session.started_s) * 1e3
                   : -1.0);
  std::fprintf(f, "sound_start_wait_ms\t%.1f\n", g_session.sound_wait_s * 1e3);
  g_session.screen->write_figures(f, g_session.started_s);
  if (const int error = WholeNewFileCommit(out)) SayStatsNotWritten(path, error);
}

// The music silenced first, then the screen closed; runs once, at any end.
void ShutDown() {
  if (g_session.shut_down) return;
  g_session.shut_down = true;
  g_session.screen->close();
  const std::string stats = StatsPath();
  if (!stats.empty() && !g_session.stats_refused) WriteFigures(stats);
}

[[noreturn]] void HostFailure() {
  ShutDown();
  StopTheRun();
}

void OpenSound(ChipOutput output) {
  g_session.opl_queue = std::make_unique<OplWriteQueue>();
  if (!g_session.screen->open_sound(g_session.opl_queue.get(), output)) return;
  if (!pc::AddOplListener(OplQueueListener, g_session.opl_queue.get())) {
    Say("the AdLib card has no room for the sound's listener");
    HostFailure();
  }
  g_session.sound_open = true;
}

// The device started, and waited for before the emulated clock starts (a
// break still ends the wait). A device that has not started by the limit
// is given up: the show goes on silent and says so.
void StartSound() {
  if (!g_session.sound_open) return;
  const LiveScreen& screen = *g_session.screen;
  screen.start_sound();
  if (!screen.await_sound) return;
  const double since_s = MonotonicSeconds();
  if (!screen.await_sound(kSoundStartLimitSeconds))
    pc::RemoveOplListener(OplQueueListener, g_session.opl_queue.get());
  g_session.sound_wait_s = MonotonicSeconds() - since_s;
}

}  // namespace

void RunLiveSession(const Options& options, const LiveScreen& screen, double started_s) {
  g_session.screen = &screen;
  g_session.started_s = started_s;
  CheckStatsPath();
  pc::DetachHost();
  pc::SetPace(pc::Pace::kLive);
  pc::ResetMachine();
  if (!AddEndNotes()) HostFailure();
  PresenterReset();
  pc::SetFrameSink(PresenterOffer);
  pc::SetPacer(LiveClockHold);
  pc::SetRetraceStep(RetraceStep);
  if (!options.mute) OpenSound(options.chip_output);

  // The headless run's taps work live too.
  if (!StartRunTap(options)) HostFailure();  // Alt+F5's video capture
  if (!StartTaps(options)) HostFailure();
  pc::SetFrameSink(
      FrameSinkWithRunTap(options.record_dir.empty() ? PresenterOffer : OfferAndRecord));
  // The last added runs first: silence and close at once at any end.
  if (!pc::AddExitHook(ShutDown)) HostFailure();
  ScheduleEsc(options, /*unattended=*/false);

  StartSound();
  LiveClockStart();
  g_session.clock_started_s = MonotonicSeconds();
  intro::IntroMain();

  // The period monitor kept showing the end screen: so does the screen, with
  // the emulated machine running on, until a key or closing it.
  screen.show_ended();
  while (!screen.dismissed()) pc::AdvanceTo(pc::NextRetraceStart(pc::Now()));
  // A break that came with the dismissal (Ctrl+C: Ctrl, then C) still wins.
  pc::CheckBreak();
  uint8_t text[pc::kTextBytes];
  std::memcpy(text, pc::TextMemory(), sizeof text);
  const bool text_mode = pc::VideoMode() == pc::kModeText03h;
  ShutDown();
  const bool taps_whole = FinishTaps();
  const bool outputs_whole = FinishRunTap() && taps_whole;
  if (text_mode) LeaveEndScreenInTerminal(text);
  pc::Terminate(outputs_whole ? kShowEndedExitCode : kHostFailureExitCode);
}

}  // namespace host
