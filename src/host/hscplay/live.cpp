// SPDX-License-Identifier: GPL-2.0-or-later
// The live loop: at each turn the emulated clock is brought up to the wall
// clock (the song's ticks and register writes happen on the way, queued with
// their times for the audio thread), keys are read, and a few times a second
// the view is redrawn.
#include "host/hscplay/live.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/hscplay/keys.h"
#include "host/hscplay/meter.h"
#include "host/hscplay/module_file.h"
#include "host/hscplay/play_length.h"
#include "host/hscplay/render.h"
#include "host/hscplay/seek.h"
#include "host/hscplay/signals.h"
#include "host/hscplay/terminal.h"
#include "host/hscplay/tracker_view.h"
#include "host/hscplay/view.h"
#include "host/live/clock/live_clock.h"
#include "host/output/program_name.h"
#include "host/output/whole_new_file.h"
#include "host/sdl/audio_out.h"
#include "host/sound/live_sound.h"
#include "music/music.h"
#include "music/music_song.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"

namespace hscplay {
namespace {

constexpr pc::EmuTime kTurn_ps = 5 * pc::kPsPerSecond / 1000;
constexpr pc::EmuTime kRedraw_ps = 100 * pc::kPsPerSecond / 1000;
// Long enough for the last samples to leave the device before it closes
// (or before the program stops: a device left with music in its buffer may
// play it over and over).
constexpr pc::EmuTime kDrain_ps = 60 * pc::kPsPerSecond / 1000;
// A turn this long after the one before found the program stopped by a
// signal it cannot catch (SIGSTOP) or starved of the processor: the song
// waits that time out where it stood, instead of playing all of it at once
// when the program runs again.
constexpr pc::EmuTime kHeldUp_ps = 250 * pc::kPsPerSecond / 1000;
constexpr const char* kStatsEnvironment = "HSCPLAY_STATS";

double Seconds(pc::EmuTime t) {
  return static_cast<double>(t) / static_cast<double>(pc::kPsPerSecond);
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

enum class Next { kNextFile, kPreviousFile, kQuit, kInterrupt };

// A song left to play on for ever still has an end time, one never reached.
constexpr pc::EmuTime kNoEnd_ps = INT64_MAX / 4;

struct LiveState {
  bool view;  // standard output is a terminal, taken for the view
  ViewControl control;
  uint16_t muted;   // by --mute and the keys 1 to 9
  uint16_t soloed;  // by --solo and Shift with them
  bool forever;     // the song loops until a key says otherwise
  int loops;
  // The wall clock less the machine's: 0 until a jump to another moment of
  // the song starts the machine afresh.
  pc::EmuTime base;
  host::OplWriteQueue* queue;
};
LiveState g_live;

// How far a seek key moves the song.
constexpr pc::EmuTime kSeekStep_ps = 5 * pc::kPsPerSecond;

// The machine's writes to the sound device, on the wall clock.
void QueueListener(void* queue, pc::EmuTime time, uint8_t reg, uint8_t value) {
  host::OplQueuePush(*static_cast<host::OplWriteQueue*>(queue), time + g_live.base, reg, value);
}

bool AddListeners() {
  return pc::AddOplListener(QueueListener, g_live.queue) &&
         pc::AddOplListener(MeterListener, nullptr);
}

void RemoveListeners() {
  pc::RemoveOplListener(QueueListener, g_live.queue);
  pc::RemoveOplListener(MeterListener, nullptr);
}

// The channels the sound leaves out, to the device.
void ApplyMutes() {
  host::AudioOutSetMutedChannels(ChannelsLeftOut(g_live.muted, g_live.soloed));
}

pc::EmuTime SongEnd(const hsc::HscSongLength& length, const Options& options) {
  if (g_live.forever) return kNoEnd_ps;
  if (options.seconds > 0) return static_cast<pc::EmuTime>(options.seconds * pc::kPsPerSecond);
  return PlayLength(length, g_live.loops);
}

// One view for the whole run, drawn over itself, whichever song plays.
void Draw(const ViewState& state) {
  const TerminalSize size = TerminalSizeNow();
  TerminalDraw(ScreenLines(state, g_live.control, size.rows, size.columns));
}

// A message that must outlive the alternate screen: said on the shell's
// screen, the view taken again after it.
void SayAside(const std::string& message) {
  if (g_live.view) TerminalRestore();
  std::fputs(message.c_str(), stderr);
  if (g_live.view) TerminalEnter(false);
}

// A key of the view or of the channels; false when it is none of those.
bool TakeViewKey(Key key, const ViewState& state) {
  ViewControl& c = g_live.control;
  const int k = static_cast<int>(key);
  if (k >= static_cast<int>(Key::kMute1) && k <= static_cast<int>(Key::kMute9)) {
    g_live.muted ^= static_cast<uint16_t>(1u << (k - static_cast<int>(Key::kMute1)));
    ApplyMutes();
    return true;
  }
  if (k >= static_cast<int>(Key::kSolo1) && k <= static_cast<int>(Key::kSolo9)) {
    const uint16_t channel = static_cast<uint16_t>(1u << (k - static_cast<int>(Key::kSolo1)));
    g_live.soloed = g_live.soloed == channel ? 0 : channel;
    ApplyMutes();
    return true;
  }
  constexpr int kPage = 16;
  switch (key) {
    case Key::kUnmuteAll:
      g_live.muted = 0;
      g_live.soloed = 0;
      ApplyMutes();
      return true;
    case Key::kNextView:
      c.mode = static_cast<ViewMode>((static_cast<int>(c.mode) + 1) % kViewModes);
      return true;
    case Key::kFollow:
      c.following = true;
      return true;
    case Key::kRowUp:
    case Key::kRowDown:
    case Key::kPageUp:
    case Key::kPageDown: {
      const int rows = key == Key::kRowUp     ? -1
                       : key == Key::kRowDown ? 1
                       : key == Key::kPageUp  ? -kPage
                                              : kPage;
      if (c.mode == ViewMode::kInstruments)
        c.first_instrument_line = std::max(0, c.first_instrument_line + rows);
      else
        BrowseRows(c, state, rows);
      return true;
    }
    case Key::kHome:
    case Key::kEnd:
      if (c.following) BrowseRows(c, state, 0);
      BrowseToEdge(c, key == Key::kEnd);
      return true;
    case Key::kChannelsLeft:
      c.first_channel = std::max(0, c.first_channel - 1);
      return true;
    case Key::kChannelsRight: {
      const int shown = FitChannels(TerminalSizeNow().columns).shown;
      c.first_channel = std::min(opl::kOplChannels - shown, c.first_channel + 1);
      return true;
    }
    default:
      return false;
  }
}

// The emulated clock, and the meter with it, brought to `t`.
void AdvanceTo(pc::EmuTime wall) {
  const pc::EmuTime t = wall - g_live.base;
  pc::AdvanceTo(t);
  MeterAdvanceTo(t);
}

// The song stands from the last turn to `now` (the program was held up).
void HoldSongUntil(pc::EmuTime now) {
  const bool paused = music::MusicPaused();
  music::MusicSetPaused(true);
  AdvanceTo(now);
  music::MusicSetPaused(paused);
}

// Ctrl+Z or SIGTSTP: the song stands, the silence reaches the device, the
// terminal is given back and the program stops; continued, it takes the
// terminal again and the song goes on from where it stood (still paused if
// it was).
void StopUntilContinued() {
  const bool paused = music::MusicPaused();
  music::MusicSetPaused(true);
  const pc::EmuTime silent = host::LiveWallNow() + kDrain_ps;
  AdvanceTo(silent);
  host::LiveSleepUntil(silent);
  TerminalRestore();
  StopProgram();
  TakeContinued();
  TakeStopRequest();  // a SIGTSTP that came while stopping: this stop
  if (g_live.view) TerminalEnter(false);
  AdvanceTo(host::LiveWallNow());
  music::MusicSetPaused(paused);
}

ViewState StateOf(const std::string& path, const Module& module, int number, int count) {
  ViewState v;
  v.file = path;
  v.packed = module.packed;
  v.file_number = number;
  v.file_count = count;
  const music::MusicSongPosition p = music::MusicSongNow();
  v.elapsed_s = Seconds(p.elapsed_ps);
  v.length_s = Seconds(p.end_ps);
  v.position = p.position;
  v.entries = p.entries;
  v.pattern = p.pattern;
  v.row = p.row;
  v.speed = p.speed;
  v.paused = p.paused;
  MeterTakePeaks(v.peaks);
  v.pass = p.pass;
  v.forever = g_live.forever;
  v.muted = ChannelsLeftOut(g_live.muted, g_live.soloed);
  v.soloed = g_live.soloed;
  v.module = module.bytes.data();
  v.module_size = module.bytes.size();
  v.order_index = p.order_index;
  for (int c = 0; c < opl::kOplChannels; ++c) {
    v.instruments[c] = p.instruments[c];
    v.keyed[c] = p.keyed[c];
  }
  return v;
}

// To song time `target` exactly: the machine started afresh and the song
// played silently up to there, the device's chip handed the chip of that
// moment, and the song playing on from it now (still paused if it was).
void SeekTo(const Module& module, const hsc::HscSongLength& length, const Options& options,
            pc::EmuTime target) {
  const pc::EmuTime end = SongEnd(length, options);
  if (target < 0) target = 0;
  if (target >= end) target = end - 1;
  const bool paused = music::MusicPaused();
  RemoveListeners();
  auto chip = std::make_unique<opl::Opl2>();
  PlaySilentlyTo(module, length, end, target, *chip);
  const pc::EmuTime wall = host::LiveWallNow();
  g_live.base = wall - pc::Now();
  host::AudioOutHandOver(*chip, wall);
  MeterTakeChip(*chip, pc::Now());
  if (!AddListeners()) host::Say("the AdLib card has no room for the sound's listeners");
  if (paused) music::MusicSetPaused(true);
}

// Plays one song to its end or until a key or signal says otherwise.
Next PlaySong(const std::string& path, const Module& module, const hsc::HscSongLength& length,
              const Options& options, int number, int count) {
  std::vector<Key> keys;
  pc::EmuTime next_redraw = 0;
  for (;;) {
    pc::EmuTime now = host::LiveWallNow();
    // Each turn plays the song up to the next one: its register writes reach
    // the sound's queue before their time, not up to a turn after it.
    if (now - g_live.base - pc::Now() > kHeldUp_ps)
      HoldSongUntil(now);
    else
      AdvanceTo(now + kTurn_ps);
    if (StopSignal() != 0) return Next::kQuit;
    if (TakeContinued()) {
      // After a stop the program could not see coming: the terminal may
      // have been given to a shell meanwhile.
      TerminalRetake();
      next_redraw = now;
    }
    keys.clear();
    for (int code = TerminalReadKey(); code >= 0; code = TerminalReadKey()) {
      Key key;
      if (code == kTerminalResized)
        next_redraw = now;
      else if (KeyOf(code, key))
        keys.push_back(key);
    }
    bool stop = false;
    pc::EmuTime seek_ps = 0;
    int seek_rows = 0;
    if (!keys.empty()) next_redraw = now;
    for (Key key : keys) {
      if (g_live.view && TakeViewKey(key, StateOf(path, module, number, count))) continue;
      switch (key) {
        case Key::kPause:
          music::MusicSetPaused(!music::MusicPaused());
          break;
        case Key::kPreviousOrder:
          music::MusicStepEntry(-1);
          break;
        case Key::kNextOrder:
          music::MusicStepEntry(+1);
          break;
        case Key::kPreviousFile:
          return Next::kPreviousFile;
        case Key::kNextFile:
          return Next::kNextFile;
        case Key::kQuit:
          return Next::kQuit;
        case Key::kInterrupt:
          return Next::kInterrupt;
        case Key::kStop:
          stop = true;
          break;
        // Several at once make one jump, of them all.
        case Key::kSeekBack:
          seek_ps -= kSeekStep_ps;
          break;
        case Key::kSeekForward:
          seek_ps += kSeekStep_ps;
          break;
        case Key::kRowBack:
          --seek_rows;
          break;
        case Key::kRowForward:
          ++seek_rows;
          break;
        case Key::kToggleLoop:
          g_live.forever = !g_live.forever;
          music::MusicSetEnd(SongEnd(length, options));
          break;
        default:
          break;
      }
    }
    if (seek_ps != 0 || seek_rows != 0) {
      const pc::EmuTime at = music::MusicSongNow().elapsed_ps;
      SeekTo(module, length, options,
             (seek_rows != 0 ? RowTime(module, at, seek_rows) : at) + seek_ps);
      now = host::LiveWallNow();
    }
    if ((TakeStopRequest() || stop) && StopAllowed()) {
      StopUntilContinued();
      now = host::LiveWallNow();
      next_redraw = now;
    }
    if (music::MusicSongNow().finished) return Next::kNextFile;
    if (g_live.view && now >= next_redraw) {
      Draw(StateOf(path, module, number, count));
      next_redraw = now + kRedraw_ps;
    }
    host::LiveSleepUntil(now + kTurn_ps);
  }
}

void SayStatsNotWritten(const std::string& path, int error) {
  std::fprintf(stderr, "%s: %s: %s\n", host::ProgramName(), kStatsEnvironment,
               host::WholeNewFileFailure(path, error).c_str());
}

// The figures never go over anything of the user's; they are a side output
// and the run goes on without them.
void WriteFigures(const std::string& path, double started_s, double clock_start_s, double cpu_s,
                  double wall_s) {
  host::WholeNewFile out;
  if (const int error = host::WholeNewFileOpen(out, path)) {
    SayStatsNotWritten(path, error);
    return;
  }
  std::FILE* f = out.file;
  const pc::EmuTime key_on = MeterFirstKeyOn();
  if (key_on >= 0)
    std::fprintf(
        f, "start_to_first_sound_ms %.1f\n",
        (clock_start_s - started_s + Seconds(key_on + host::kLiveSoundLatency_ps)) * 1000.0);
  std::fprintf(f, "cpu_percent_while_playing %.2f\n", wall_s > 0 ? 100.0 * cpu_s / wall_s : 0.0);
  const host::AudioOutFigures audio = host::AudioOutGetFigures();
  std::fprintf(f, "audio_rate_hz %d\naudio_underruns %lld\nopl_late_writes %lld\n", audio.rate_hz,
               static_cast<long long>(audio.underruns), static_cast<long long>(audio.late_writes));
  if (const int error = host::WholeNewFileCommit(out)) SayStatsNotWritten(path, error);
}

}  // namespace

int PlayAloud(const Options& options, double started_s) {
  // The terminal's character set, for how wide each character of a name is.
  std::setlocale(LC_CTYPE, "");
  auto queue = std::make_unique<host::OplWriteQueue>();
  pc::DetachHost();
  pc::ResetMachine();
  music::MusicInit();
  // A figures' file whose name is taken is said at the start.
  const char* stats_env = std::getenv(kStatsEnvironment);
  std::string stats = stats_env ? stats_env : "";
  if (!stats.empty()) {
    if (const int error = host::WholeNewFileTaken(stats)) {
      SayStatsNotWritten(stats, error);
      stats.clear();
    }
  }
  host::AudioOutSetDeviceName(options.device);
  host::AudioOutOpen(queue.get(), options.output);
  g_live = LiveState{};
  g_live.queue = queue.get();
  if (!AddListeners()) {
    host::Say("the AdLib card has no room for the sound's listeners");
    host::AudioOutClose();
    return 1;
  }
  // The song's clock starts once the device takes samples: a device that
  // starts late (an idle sound server) would otherwise get the first
  // second's writes all at once. Until then the signals keep their default
  // actions: nothing is there to put back.
  host::AudioOutStart();
  if (!host::AudioOutAwait(host::kSoundStartLimitSeconds)) {
    host::AudioOutClose();
    return 1;
  }
  g_live.forever = options.loops_forever;
  g_live.loops = options.loops;
  // --mute and --solo as the keys would set them.
  g_live.muted = options.muted_channels;
  ApplyMutes();
  InstallLiveSignals();
  g_live.view = TerminalEnter(ColourWanted(std::getenv("TERM"), std::getenv("NO_COLOR")));
  MeterReset(0);
  host::LiveClockStart();
  const double clock_start_s = host::MonotonicSeconds();
  const double cpu_start_s = CpuSeconds();

  int status = 0;
  bool interrupted = false;
  const int count = static_cast<int>(options.files.size());
  int direction = 1;
  bool paused = options.paused;
  for (int i = 0; i >= 0 && i < count;) {
    const std::string& path = options.files[i];
    Module module;
    std::string why;
    if (!LoadModule(path, module, why)) {
      SayAside(std::string(host::ProgramName()) + ": " + ShownName(path) + " " + why + "\n");
      status = 1;
      i += direction;
      if (i < 0) {
        i = 0;
        direction = 1;
      }
      continue;
    }
    auto length = std::make_unique<hsc::HscSongLength>();
    hsc::HscFindLength(module.bytes.data(), module.bytes.size(), SearchCapTicks(), *length);
    music::MusicPlaySong(module.bytes.data(), module.bytes.size(), length.get(),
                         SongEnd(*length, options));
    if (options.start.given) {
      pc::EmuTime at = static_cast<pc::EmuTime>(options.start.seconds * pc::kPsPerSecond);
      if (options.start.order >= 0 &&
          !RowStartTime(module, options.start.order, options.start.row, at)) {
        SayAside(std::string(host::ProgramName()) + ": " + path + " never plays row " +
                 std::to_string(options.start.row) + " of order entry " +
                 std::to_string(options.start.order) + " (--start)\n");
        at = 0;
      }
      SeekTo(module, *length, options, at);
    }
    // --paused: the song held where it starts, once.
    if (paused) music::MusicSetPaused(true);
    paused = false;
    if (!g_live.view) {
      std::printf("%s\n", PlainStartLine(StateOf(path, module, i + 1, count)).c_str());
      std::fflush(stdout);
    }
    const Next next = PlaySong(path, module, *length, options, i + 1, count);
    if (g_live.view) Draw(StateOf(path, module, i + 1, count));
    music::MusicStop();
    if (next == Next::kInterrupt) interrupted = true;
    if (next == Next::kQuit || next == Next::kInterrupt) break;
    direction = next == Next::kPreviousFile ? -1 : 1;
    i += direction;
    if (i < 0) {
      i = 0;
      direction = 1;
    }
  }
  const pc::EmuTime drain_until = host::LiveWallNow() + kDrain_ps;
  pc::AdvanceTo(drain_until - g_live.base);
  host::LiveSleepUntil(drain_until);
  const double cpu_s = CpuSeconds() - cpu_start_s;
  const double wall_s = host::MonotonicSeconds() - clock_start_s;
  host::AudioOutClose();
  TerminalRestore();
  if (!stats.empty()) WriteFigures(stats, started_s, clock_start_s, cpu_s, wall_s);
  if (StopSignal() != 0) return 128 + StopSignal();
  if (interrupted) return 128 + SIGINT;
  return status;
}

}  // namespace hscplay
