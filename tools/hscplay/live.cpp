// The live loop: at each turn the emulated clock is brought up to the wall
// clock (the song's ticks and register writes happen on the way, queued with
// their times for the audio thread), keys are read, and a few times a second
// the view is redrawn.
#include "live.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/core/live_clock.h"
#include "host/core/live_sound.h"
#include "host/sdl/audio_out.h"
#include "keys.h"
#include "meter.h"
#include "module_file.h"
#include "music/music.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"
#include "signals.h"
#include "song.h"
#include "terminal.h"
#include "view.h"

namespace hscplay {
namespace {

// PlaySong sleeps until this long after the time read at a turn's start, so keys and stop signals
// are looked at about every 5 ms, while the view is redrawn at most once in 100 ms.
constexpr pc::EmuTime kTurn_ps = 5 * pc::kPsPerSecond / 1000;
constexpr pc::EmuTime kRedraw_ps = 100 * pc::kPsPerSecond / 1000;
// A lone Esc: no further byte of a sequence within this time.
constexpr pc::EmuTime kEscWait_ps = 50 * pc::kPsPerSecond / 1000;
// Long enough for the last samples to leave the device before it closes.
constexpr pc::EmuTime kDrain_ps = 60 * pc::kPsPerSecond / 1000;
// The variable's value is the path of the file that WriteFigures creates; unset, no figures are
// written.
constexpr const char* kStatsEnvironment = "HSCPLAY_STATS";

double Seconds(pc::EmuTime t) {
  return static_cast<double>(t) / static_cast<double>(pc::kPsPerSecond);
}

// User plus system time of the whole process, so the audio thread's share is counted too. Only the
// difference between two calls is used.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Why PlaySong returned. A song that ends by itself gives kNextFile, just like the key. kQuit and
// kInterrupt both end the run and differ only in the exit status.
enum class Next { kNextFile, kPreviousFile, kQuit, kInterrupt };

// Set up once per run, not per song: bytes of an unfinished key sequence carry over from one song
// to the next.
struct LiveState {
  bool view;        // standard output is a terminal
  int lines_drawn;  // of the view now on screen
  KeyDecoder keys;
  pc::EmuTime last_key_wall;
};
LiveState g_live;

void Draw(const ViewState& state) {
  const std::vector<std::string> lines = ViewLines(state);
  WriteAll(STDOUT_FILENO, RedrawText(lines, g_live.lines_drawn));
  g_live.lines_drawn = static_cast<int>(lines.size());
}

// Takes a single SongNow snapshot, so position, row and times belong together. The length shown is
// the planned end, with --loops or --seconds already counted in.
ViewState StateOf(const std::string& path, const Module& module, int number, int count) {
  ViewState v;
  v.file = path;
  v.packed = module.packed;
  v.file_number = number;
  v.file_count = count;
  const SongPosition p = SongNow();
  v.elapsed_s = Seconds(p.elapsed_ps);
  v.length_s = Seconds(p.end_ps);
  v.position = p.position;
  v.entries = p.entries;
  v.pattern = p.pattern;
  v.row = p.row;
  v.speed = p.speed;
  v.paused = p.paused;
  MeterTakePeaks(v.peaks);
  return v;
}

// Plays one song to its end or until a key or signal says otherwise.
Next PlaySong(const std::string& path, const Module& module, int number, int count) {
  std::vector<Key> keys;
  // Zero makes the first turn draw at once instead of after 100 ms.
  pc::EmuTime next_redraw = 0;
  g_live.lines_drawn = 0;
  for (;;) {
    // One reading of the wall clock serves the whole turn, so the song, the meter, the Esc wait
    // and the next redraw all agree on the time.
    const pc::EmuTime now = host::LiveWallNow();
    pc::AdvanceTo(now);
    MeterAdvanceTo(now);
    if (StopSignal() != 0) return Next::kQuit;
    char bytes[64];
    const size_t n = TerminalReadKeys(bytes, sizeof bytes);
    keys.clear();
    if (n > 0) {
      DecodeKeys(g_live.keys, bytes, n, keys);
      g_live.last_key_wall = now;
    } else if (!g_live.keys.pending.empty() && now - g_live.last_key_wall > kEscWait_ps) {
      // Example: Esc arrives at 1000 ms and nothing follows. At 1050 ms it still waits, as the
      // test is strictly greater; the first turn after that delivers it as a key of its own.
      FlushKeys(g_live.keys, keys);
    }
    // A key that leaves the song returns at once, and keys decoded after it in the same batch are
    // dropped.
    for (Key key : keys) {
      switch (key) {
        case Key::kPause:
          SongSetPaused(!SongPaused());
          break;
        case Key::kPreviousOrder:
          SongStep(-1);
          break;
        case Key::kNextOrder:
          SongStep(+1);
          break;
        case Key::kPreviousFile:
          return Next::kPreviousFile;
        case Key::kNextFile:
          return Next::kNextFile;
        case Key::kQuit:
          return Next::kQuit;
        case Key::kInterrupt:
          return Next::kInterrupt;
      }
    }
    // Checked after the keys, so a key pressed in the last turn still decides where to go. A
    // module that SongStart could not start is already finished and is left here in its first
    // turn.
    if (SongNow().finished) return Next::kNextFile;
    if (g_live.view && now >= next_redraw) {
      Draw(StateOf(path, module, number, count));
      next_redraw = now + kRedraw_ps;
    }
    host::LiveSleepUntil(now + kTurn_ps);
  }
}

void WriteFigures(const char* path, double started_s, double clock_start_s, double cpu_s,
                  double wall_s) {
  FILE* f = std::fopen(path, "w");
  if (f == nullptr) return;
  const pc::EmuTime key_on = MeterFirstKeyOn();
  // A negative time means that no key-on was seen; the line is then left out.
  if (key_on >= 0)
    std::fprintf(
        f, "start_to_first_sound_ms %.1f\n",
        (clock_start_s - started_s + Seconds(key_on + host::kLiveSoundLatency_ps)) * 1000.0);
  std::fprintf(f, "cpu_percent_while_playing %.2f\n", wall_s > 0 ? 100.0 * cpu_s / wall_s : 0.0);
  const host::AudioOutFigures audio = host::AudioOutGetFigures();
  std::fprintf(f, "audio_rate_hz %d\naudio_underruns %lld\nopl_late_writes %lld\n", audio.rate_hz,
               static_cast<long long>(audio.underruns), static_cast<long long>(audio.late_writes));
  std::fclose(f);
}

}  // namespace

int PlayAloud(const Options& options, double started_s) {
  // The output and the listener hold this queue by raw pointer, so the output is closed before the
  // function returns and frees it.
  auto queue = std::make_unique<host::OplWriteQueue>();
  pc::DetachHost();
  pc::ResetMachine();
  MusicInit();
  host::AudioOutSetProgramName("hscplay");
  if (!host::AudioOutOpen(queue.get())) return 1;
  if (!pc::AddOplListener(host::OplQueueListener, queue.get()) ||
      !pc::AddOplListener(MeterListener, nullptr)) {
    std::fputs("hscplay: the AdLib card has no room for the sound's listeners\n", stderr);
    host::AudioOutClose();
    return 1;
  }
  g_live = LiveState{};
  g_live.view = ::isatty(STDOUT_FILENO);
  TerminalEnter();
  MeterReset(0);
  // Started once for the whole run, alongside the meter's zero. Later songs don't restart it:
  // SongStart notes the current emulated time as its own zero.
  host::LiveClockStart();
  const double clock_start_s = host::MonotonicSeconds();
  const double cpu_start_s = CpuSeconds();
  host::AudioOutStart();

  int status = 0;
  bool interrupted = false;
  const int count = static_cast<int>(options.files.size());
  // The way the list is being walked, so that an unloadable module is skipped in the direction of
  // travel. With A, a bad B and C, going back from C fails on B and lands on A.
  int direction = 1;
  for (int i = 0; i >= 0 && i < count;) {
    const std::string& path = options.files[i];
    Module module;
    std::string why;
    if (!LoadModule(path, module, why)) {
      std::fprintf(stderr, "hscplay: %s %s\n", path.c_str(), why.c_str());
      status = 1;
      i += direction;
      // Going back ran off the front because the first module doesn't load. Turning round reports
      // it once more, then moves forward to the next one.
      if (i < 0) {
        i = 0;
        direction = 1;
      }
      continue;
    }
    auto length = std::make_unique<hsc::HscSongLength>();
    hsc::HscFindLength(module.bytes.data(), module.bytes.size(), SearchCapTicks(), *length);
    const pc::EmuTime end_ps = options.seconds > 0
                                   ? static_cast<pc::EmuTime>(options.seconds * pc::kPsPerSecond)
                                   : PlayLength(*length, options.loops);
    // The song keeps pointers to both the module's bytes and the length, so both must live until
    // SongStop below.
    SongStart(module.bytes.data(), module.bytes.size(), length.get(), end_ps);
    if (!g_live.view) {
      std::printf("%s\n", PlainStartLine(StateOf(path, module, i + 1, count)).c_str());
      std::fflush(stdout);
    }
    const Next next = PlaySong(path, module, i + 1, count);
    // The last frame must come before SongStop, which clears the playing flag: SongNow would then
    // report an elapsed time of 0.
    if (g_live.view) Draw(StateOf(path, module, i + 1, count));
    SongStop();
    if (next == Next::kInterrupt) interrupted = true;
    if (next == Next::kQuit || next == Next::kInterrupt) break;
    direction = next == Next::kPreviousFile ? -1 : 1;
    i += direction;
    // Going back from the first module plays it again from the start.
    if (i < 0) {
      i = 0;
      direction = 1;
    }
  }
  const pc::EmuTime drain_until = host::LiveWallNow() + kDrain_ps;
  // Brings the emulated clock past the writes made by SongStop before the wait, so that they are
  // handed on while the device is still open.
  pc::AdvanceTo(drain_until);
  host::LiveSleepUntil(drain_until);
  const double cpu_s = CpuSeconds() - cpu_start_s;
  const double wall_s = host::MonotonicSeconds() - clock_start_s;
  host::AudioOutClose();
  TerminalRestore();
  if (const char* stats = std::getenv(kStatsEnvironment))
    WriteFigures(stats, started_s, clock_start_s, cpu_s, wall_s);
  // A signal outranks the interrupt key, and both outrank a load failure. The key gives the same
  // status as SIGINT, 128 + 2 = 130.
  if (StopSignal() != 0) return 128 + StopSignal();
  if (interrupted) return 128 + SIGINT;
  return status;
}

}  // namespace hscplay
