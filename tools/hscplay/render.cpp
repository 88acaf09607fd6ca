// The render loop: the clock advanced in steps so that a stop signal or a
// failed write is seen within a fraction of a second of emulated time.
#include "render.h"

#include "host/core/capture.h"
#include "music/music.h"
#include "outputs.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"
#include "signals.h"
#include "song.h"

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

RenderResult RenderModule(const Options& options, const std::string& path, const Module& module,
                          const hsc::HscSongLength& length, pc::EmuTime end_ps) {
  host::CaptureOptions capture;
  if (!PlanOutputs(options, path, capture)) return RenderResult::kFailed;
  g_render = RenderState{};
  pc::DetachHost();
  pc::ResetMachine();
  MusicInit();
  capture.on_failure = OnCaptureFailure;
  if (!host::StartCapture(capture)) return RenderResult::kFailed;
  // Song time 0 is the start, before the start-up writes take their time.
  const pc::EmuTime end = pc::Now() + end_ps;
  SongStart(module.bytes.data(), module.bytes.size(), &length, end_ps);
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
  SongStop();
  if (!finished) return RenderResult::kFailed;
  return stopped ? RenderResult::kStopped : RenderResult::kDone;
}

}  // namespace hscplay
