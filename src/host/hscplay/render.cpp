// SPDX-License-Identifier: GPL-2.0-or-later
// The render loop: the clock advanced in steps so that a stop signal or a
// failed write is seen within a fraction of a second of emulated time.
#include "host/hscplay/render.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "host/capture/capture.h"
#include "host/hscplay/outputs.h"
#include "host/hscplay/play_length.h"
#include "host/hscplay/signals.h"
#include "host/output/output_file.h"
#include "host/output/program_name.h"
#include "host/sound/sample_time.h"
#include "hsc/hsc_player.h"
#include "music/music.h"
#include "music/music_song.h"
#include "opl2/opl2.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"

namespace hscplay {
namespace {

constexpr pc::EmuTime kRenderStep_ps = pc::kPsPerSecond / 4;

struct RenderState {
  bool write_failed;
};
RenderState g_render;

void OnCaptureFailure() {
  g_render.write_failed = true;
}

// A song left to play on for ever still needs an end time, one never reached.
constexpr pc::EmuTime kNoEnd_ps = std::numeric_limits<pc::EmuTime>::max() / 4;

// The first time at which the chip has given `samples` samples; split so
// that an hour's worth does not overflow.
pc::EmuTime TimeOfSamples(int64_t samples) {
  const int64_t whole_s = samples / opl::kOplRateHz;
  const int64_t rest = samples % opl::kOplRateHz;
  return whole_s * pc::kPsPerSecond +
         (rest * pc::kPsPerSecond + opl::kOplRateHz - 1) / opl::kOplRateHz;
}

void IgnoreWrite(void*, uint8_t, uint8_t) {}

std::string Clock(pc::EmuTime t) {
  const double s = static_cast<double>(t) / static_cast<double>(pc::kPsPerSecond);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%04.1f", static_cast<int>(s / 60),
                s - 60.0 * static_cast<int>(s / 60));
  return text;
}

// An output to standard output goes to a file of a directory of its own
// first (a WAV's or VGM's header is finished last), and from there out.
struct StandardOutput {
  std::string dir;
  std::string path;
};

bool MakeStandardOutputFile(StandardOutput& out) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hscplay-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "%s: cannot make a directory for standard output's file: %s\n",
                 host::ProgramName(), std::strerror(errno));
    return false;
  }
  out.dir = pattern;
  out.path = pattern + "/standard-output";
  return true;
}

// The file's bytes to standard output; false (said) when they do not get
// there.
bool SendToStandardOutput(const StandardOutput& out) {
  // A reader that goes away is a failed write here, not the end of the
  // program: the file is still to be taken away.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &before);
  const int fd = ::open(out.path.c_str(), O_RDONLY | O_CLOEXEC);
  bool sent = fd >= 0;
  char buffer[1 << 16];
  for (ssize_t n; sent && (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      sent = false;
      break;
    }
    if (host::WriteAll(STDOUT_FILENO, buffer, static_cast<size_t>(n)) != 0) sent = false;
  }
  if (fd >= 0) ::close(fd);
  sigaction(SIGPIPE, &before, nullptr);
  if (!sent) host::Say("cannot write to standard output");
  return sent;
}

void RemoveStandardOutputFile(const StandardOutput& out) {
  if (out.dir.empty()) return;
  ::unlink(out.path.c_str());
  ::rmdir(out.dir.c_str());
}

RenderResult RenderOnce(const Options& options, const std::string& path, const Module& module,
                        const hsc::HscSongLength& length, const RenderWindow& window) {
  Options planned = options;
  StandardOutput standard;
  for (std::string* value : {&planned.wav, &planned.opl_log, &planned.vgm, &planned.dro}) {
    if (*value != "-") continue;
    if (!MakeStandardOutputFile(standard)) return RenderResult::kFailed;
    *value = standard.path;
  }
  host::CaptureOptions capture;
  if (!PlanOutputs(planned, path, capture)) {
    RemoveStandardOutputFile(standard);
    return RenderResult::kFailed;
  }
  capture.wav_muted_channels = options.muted_channels;
  capture.wav_first_sample = window.first_sample;
  capture.wav_rate_hz = options.rate_hz;
  g_render = RenderState{};
  pc::DetachHost();
  pc::ResetMachine();
  music::MusicInit();
  capture.on_failure = OnCaptureFailure;
  // Song time 0 is the start, before the start-up writes take their time;
  // those may run past a very short end, which the capture keeps to.
  const pc::EmuTime end = pc::Now() + window.capture_end_ps;
  capture.end_time = end;
  if (!host::StartCapture(capture)) {
    RemoveStandardOutputFile(standard);
    return RenderResult::kFailed;
  }
  music::MusicPlaySong(module.bytes.data(), module.bytes.size(), &length, window.song_end_ps);
  bool stopped = false;
  for (pc::EmuTime t = pc::Now(); t < end && !g_render.write_failed;) {
    if (StopSignal() != 0) {
      stopped = true;
      break;
    }
    t = end - t > kRenderStep_ps ? t + kRenderStep_ps : end;
    pc::AdvanceTo(t);
  }
  // The capture ends at the time asked; the song's silencing writes after it
  // would only take emulated time.
  bool finished = host::FinishCapture() && !g_render.write_failed;
  music::MusicStop();
  if (finished && !standard.dir.empty()) finished = SendToStandardOutput(standard);
  RemoveStandardOutputFile(standard);
  if (!finished) return RenderResult::kFailed;
  return stopped ? RenderResult::kStopped : RenderResult::kDone;
}

}  // namespace

pc::EmuTime RenderLength(double seconds) {
  return TimeOfSamples(std::llround(seconds * opl::kOplRateHz));
}

bool RowStartTime(const Module& module, int order, int row, pc::EmuTime& time) {
  hsc::HscPlayer player;
  if (!hsc::HscStart(player, module.bytes.data(), module.bytes.size(), IgnoreWrite, nullptr,
                     nullptr))
    return false;
  const int64_t cap = SearchCapTicks();
  for (int64_t tick = 1; tick <= cap; ++tick) {
    // The player holds the row it plays next; this tick plays it when the
    // countdown runs out.
    if (player.countdown_ticks <= 1 && player.order_index == order && player.row == row) {
      time = TicksToPs(tick);
      return true;
    }
    hsc::HscTick(player);
  }
  return false;
}

bool RenderWindowOf(const Options& o, const Module& module, const hsc::HscSongLength& length,
                    RenderWindow& window, std::string& why) {
  if (!o.start.given) {
    const pc::EmuTime end = o.seconds > 0 ? RenderLength(o.seconds) : PlayLength(length, o.loops);
    window = RenderWindow{end, 0, end};
    return true;
  }
  window.song_end_ps = o.loops_forever ? kNoEnd_ps : PlayLength(length, o.loops);
  if (o.start.order >= 0) {
    pc::EmuTime at = 0;
    if (!RowStartTime(module, o.start.order, o.start.row, at)) {
      why = "never plays row " + std::to_string(o.start.row) + " of order entry " +
            std::to_string(o.start.order) + " (--start)";
      return false;
    }
    window.first_sample = host::SampleAtTime(at, opl::kOplRateHz);
  } else {
    window.first_sample = std::llround(o.start.seconds * opl::kOplRateHz);
  }
  const int64_t end_sample = host::SampleAtTime(window.song_end_ps, opl::kOplRateHz);
  if (window.first_sample >= end_sample) {
    why = "ends at " + Clock(window.song_end_ps) + ", before --start";
    return false;
  }
  window.capture_end_ps = window.song_end_ps;
  if (o.seconds > 0) {
    const pc::EmuTime cut =
        TimeOfSamples(window.first_sample + std::llround(o.seconds * opl::kOplRateHz));
    if (cut < window.capture_end_ps) window.capture_end_ps = cut;
  }
  return true;
}

RenderResult RenderModule(const Options& options, const std::string& path, const Module& module,
                          const hsc::HscSongLength& length, const RenderWindow& window) {
  const bool main_outputs = !options.wav.empty() || !options.opl_log.empty() ||
                            !options.vgm.empty() || !options.dro.empty();
  if (main_outputs) {
    const RenderResult result = RenderOnce(options, path, module, length, window);
    if (result != RenderResult::kDone) return result;
  }
  if (options.stems.empty()) return RenderResult::kDone;
  // Each channel alone, into a WAV of its own: "<module>-ch1.wav" and on.
  for (int channel = 0; channel < opl::kOplChannels; ++channel) {
    Options stem = options;
    stem.opl_log.clear();
    stem.vgm.clear();
    stem.dro.clear();
    const std::string extension = "-ch" + std::to_string(channel + 1) + ".wav";
    stem.wav = OutputPath(options.stems, path, extension.c_str());
    // A channel --mute or --solo leaves out gives a silent stem.
    stem.muted_channels = static_cast<uint16_t>(
        (((1u << opl::kOplChannels) - 1) & ~(1u << channel)) | options.muted_channels);
    const RenderResult result = RenderOnce(stem, path, module, length, window);
    if (result != RenderResult::kDone) return result;
  }
  return RenderResult::kDone;
}

}  // namespace hscplay
