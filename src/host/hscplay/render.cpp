// The render loop: the clock advanced in steps so that a stop signal or a
// failed write is seen within a fraction of a second of emulated time.
#include "host/hscplay/render.h"

#include <cmath>

#include "host/capture/capture.h"
#include "host/hscplay/outputs.h"
#include "host/hscplay/signals.h"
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

}  // namespace

pc::EmuTime RenderLength(double seconds) {
  const int64_t samples = std::llround(seconds * opl::kOplRateHz);
  // The first time at which the chip has given that many samples; split so
  // that an hour's worth does not overflow.
  const int64_t whole_s = samples / opl::kOplRateHz;
  const int64_t rest = samples % opl::kOplRateHz;
  return whole_s * pc::kPsPerSecond +
         (rest * pc::kPsPerSecond + opl::kOplRateHz - 1) / opl::kOplRateHz;
}

RenderResult RenderModule(const Options& options, const std::string& path, const Module& module,
                          const hsc::HscSongLength& length, pc::EmuTime end_ps) {
  host::CaptureOptions capture;
  if (!PlanOutputs(options, path, capture)) return RenderResult::kFailed;
  g_render = RenderState{};
  pc::DetachHost();
  pc::ResetMachine();
  music::MusicInit();
  capture.on_failure = OnCaptureFailure;
  // Song time 0 is the start, before the start-up writes take their time;
  // those may run past a very short end, which the capture keeps to.
  const pc::EmuTime end = pc::Now() + end_ps;
  capture.end_time = end;
  if (!host::StartCapture(capture)) return RenderResult::kFailed;
  music::MusicPlaySong(module.bytes.data(), module.bytes.size(), &length, end_ps);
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
  const bool finished = host::FinishCapture() && !g_render.write_failed;
  music::MusicStop();
  if (!finished) return RenderResult::kFailed;
  return stopped ? RenderResult::kStopped : RenderResult::kDone;
}

}  // namespace hscplay
