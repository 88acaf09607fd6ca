// SPDX-License-Identifier: GPL-2.0-or-later
// A page writes no files: it has no --record, --opl-log, --vgm or --dro (the
// query refuses them), and no terminal to leave the end screen in. These
// take the place of the host core's recorder, captures, output names and
// terminal, so the page carries none of their code; each says no to what
// the page cannot do.

#include "host/capture/capture.h"
#include "host/output/program_name.h"
#include "host/picture/terminal_screen.h"
#include "host/record/recorder.h"
#include "host/run/output_paths.h"

namespace host {

bool StartCapture(const CaptureOptions& options) {
  if (options.wav_path.empty() && options.opl_log_path.empty() && options.vgm_path.empty() &&
      options.dro_path.empty())
    return true;
  Say("the page writes no files");
  return false;
}

bool FinishCapture() {
  return true;
}

void CancelCapture() {}

bool RecorderOpen(const std::string&, void (*)()) {
  Say("the page records no frames");
  return false;
}

void RecorderAddFrame(const pc::FrameView&) {}

std::string RecorderFilePath(const std::string&) {
  return std::string();
}

bool RecorderClose() {
  return true;
}

void RecorderAbandon() {}

bool NamesScratchFileHere(const std::string&) {
  return false;
}

bool ClearOfScratchFiles(const char*, const std::string&) {
  return true;
}

bool LeaveEndScreenInTerminal(const uint8_t*) {
  return false;
}

}  // namespace host
