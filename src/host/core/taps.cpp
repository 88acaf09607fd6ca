// The recorder and capture taps, and the scripted Esc.
#include "host/core/taps.h"

#include <cstdio>

#include "host/core/capture.h"
#include "host/core/recorder.h"
#include "pc/host_hooks.h"
#include "pc/test_seams.h"

namespace host {
namespace {

// Connects the run's options to the recorder, the sound captures and the emulated keyboard.
// StartTaps opens the taps and registers an exit hook for each, and ScheduleEsc picks at most one
// moment for Esc.
constexpr double kDefaultEscSeconds = 8.0;   // of the lens scene, machine pace
constexpr long kDefaultEscLensFrames = 300;  // frame pace

void CloseRecorder() {
  RecorderClose();
}
void FinishMusic() {
  FinishCapture();
}

bool AtExit(void (*hook)()) {
  if (pc::AddExitHook(hook)) return true;
  std::fputs("intro: no room for another exit hook\n", stderr);
  return false;
}

pc::EmuTime Seconds(double s) {
  return static_cast<pc::EmuTime>(s * pc::kPsPerSecond);
}

}  // namespace

bool StartTaps(const Options& options) {
  CaptureOptions capture;
  if (!options.record_dir.empty()) {
    if (!RecorderOpen(options.record_dir)) return false;
    if (!AtExit(CloseRecorder)) return false;
    // Only the path is set here: RecorderOpen insists on an empty directory, so the WAV file may
    // be created only after it.
    capture.wav_path = options.record_dir + "/music.wav";
  }
  capture.opl_log_path = options.opl_log_path;
  capture.vgm_path = options.vgm_path;
  capture.dro_path = options.dro_path;
  if (!StartCapture(capture)) return false;
  return AtExit(FinishMusic);
}

void ScheduleEsc(const Options& options, bool unattended) {
  // A given time wins over a given frame count; the defaults apply only to unattended runs, so
  // otherwise no Esc is scheduled.
  if (options.esc_at_seconds) {
    pc::KeyboardScheduleEscAt(Seconds(*options.esc_at_seconds));
  } else if (options.esc_after_frames) {
    pc::KeyboardEscAtSample(*options.esc_after_frames);
  } else if (unattended && options.pace == pc::Pace::kFrame) {
    pc::KeyboardEscAtSample(kDefaultEscLensFrames);
  } else if (unattended) {
    pc::KeyboardEscAfterFirstSample(Seconds(kDefaultEscSeconds));
  }
}

}  // namespace host
