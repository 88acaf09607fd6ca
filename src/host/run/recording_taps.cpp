// SPDX-License-Identifier: GPL-2.0-or-later
// The run's recording taps: the recorder and the captures.
#include "host/run/recording_taps.h"

#include <string>
#include <utility>

#include "host/capture/capture.h"
#include "host/record/recorder.h"
#include "host/run/output_paths.h"
#include "host/run/run_end.h"
#include "host/run/run_tap.h"

namespace host {
namespace {

// At the program's end, whatever it was. A run that ended before its first
// frame (a run-time error at the start, an early break) has shown and
// played nothing: its outputs are taken away rather than left empty.
void CloseRecorder() {
  RecorderClose();
}
void FinishMusic() {
  if (AnyFrameHandedOver())
    FinishCapture();
  else
    CancelCapture();
}

bool OutputsClearOfScratchFiles(const Options& options) {
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--record", &options.record_dir},
      {"--opl-log", &options.opl_log_path},
      {"--vgm", &options.vgm_path},
      {"--dro", &options.dro_path}};
  for (const auto& [option, path] : outputs) {
    if (!path->empty() && !ClearOfScratchFiles(option, *path)) return false;
  }
  return true;
}

}  // namespace

bool StartTaps(const Options& options) {
  if (!OutputsClearOfScratchFiles(options)) return false;
  CaptureOptions capture;
  capture.on_failure = StopTheRun;
  if (!options.record_dir.empty()) {
    if (!RecorderOpen(options.record_dir, StopTheRun)) return false;
    if (!AddHostExitHook(CloseRecorder)) {
      RecorderAbandon();
      return false;
    }
    capture.wav_path = RecorderFilePath("music.wav");
    capture.wav_shown_as = options.record_dir + "/music.wav";
  }
  capture.opl_log_path = options.opl_log_path;
  capture.vgm_path = options.vgm_path;
  capture.dro_path = options.dro_path;
  capture.wav_output = options.chip_output;
  // A start that fails takes away what it made, so a retry finds it as before.
  if (!StartCapture(capture)) {
    RecorderAbandon();
    return false;
  }
  if (!AddHostExitHook(FinishMusic)) {
    CancelCapture();
    RecorderAbandon();
    return false;
  }
  return true;
}

bool FinishTaps() {
  HandOverFinalFrame();
  const bool music_whole = FinishCapture();
  const bool frames_whole = RecorderClose();
  return music_whole && frames_whole;
}

}  // namespace host
