// SPDX-License-Identifier: GPL-2.0-or-later
// The video file as a tap of the run: --video's file headless, and in the
// window --video's file or Alt+F5's captures.
#include "host/video/video_tap.h"

#include <optional>
#include <string>

#include "host/output/program_name.h"
#include "host/run/output_paths.h"
#include "host/run/run_end.h"
#include "host/video/live_video.h"
#include "host/video/video_file.h"
#include "host/video/video_options.h"
#include "pc/machine.h"

namespace host {
namespace {

bool g_live_run = false;  // in the window, where Alt+F5 may capture

// Runs at every end of the program: after a normal end the file is already
// complete and this does nothing; after a break (or another output's
// failure) it completes the file with what was shown up to then, as the
// other outputs are completed.
void FinishAtExit() {
  if (VideoFileIsOpen()) VideoFileClose(VideoEnd::kBreak);
}

bool Start(const Options& options) {
  // As the host's main read it before the run; a refusal here is said all
  // the same.
  std::string error;
  const std::optional<VideoRequest> video = ReadVideoRequest(options, &error);
  if (!video) {
    Say(error.c_str());
    return false;
  }
  const bool live = !options.headless;  // Alt+F5 may capture at any time
  g_live_run = live;
  if (!live && video->path.empty()) return true;
  if (live && !LiveVideoAttach(options.chip_output)) return false;
  if (!AddHostExitHook(FinishAtExit)) return false;
  if (video->path.empty()) return true;
  if (!ClearOfScratchFiles("--video", video->path)) return false;
  VideoFileRequest request;
  request.path = video->path;
  request.kind = video->kind;
  request.size = video->size;
  // A file that cannot be written ends the run, as the other outputs do.
  request.on_failure = StopTheRun;
  request.sound_output = options.chip_output;
  return VideoFileOpen(request);
}

// Headless, every frame goes to --video's file; in the window, through
// Alt+F5's capture, which serves its key first.
void AddFrame(const pc::FrameView& frame) {
  if (g_live_run)
    LiveVideoServe(frame);
  else if (VideoFileIsOpen())
    VideoFileAddFrame(frame);
}

// The run's normal end completes the file still being written.
bool Finish() {
  if (g_live_run) return LiveVideoFinish();
  return !VideoFileIsOpen() || VideoFileClose(VideoEnd::kProgramEnd);
}

}  // namespace

const RunTap kVideoRunTap = {Start, AddFrame, Finish, VideoFileAbandon};

}  // namespace host
