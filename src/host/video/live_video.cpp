// SPDX-License-Identifier: GPL-2.0-or-later
// The window's video capture: the request across threads, the file's name,
// and the card's registers for a start in the middle of the song.
#include "host/video/live_video.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/live/screen/numbered_name.h"
#include "host/output/program_name.h"
#include "host/video/video_encoder.h"
#include "host/video/video_file.h"

namespace host {
namespace {

// The encoder is loaded a second into the show, on a thread of its own:
// late enough not to slow the window's start, and early enough that Alt+F5
// does not wait for it.
constexpr int64_t kPreloadAfterFrames = 70;

struct LiveVideo {
  std::atomic<bool> toggle_asked{false};
  std::atomic<bool> recording{false};
  bool attached = false;
  ChipOutput sound_output = ChipOutput::kLinear;
  int64_t frames = 0;
  uint8_t registers[256] = {};
  bool written[256] = {};
};
LiveVideo g_live;

void ShadowWrite(void*, pc::EmuTime, uint8_t reg, uint8_t value) {
  g_live.registers[reg] = value;
  g_live.written[reg] = true;
}

void Stopped() {
  g_live.recording.store(false);
}

// The program chose the number, so a name taken while the capture ran
// gives way to the next free one.
std::string NextFreeName() {
  return FirstFreeNumberedName("avi");
}

void Start() {
  VideoFileRequest request;
  request.path = FirstFreeNumberedName("avi");
  if (request.path.empty()) {
    Say("Alt+F5: intro-000.avi to intro-999.avi are all taken");
    return;
  }
  request.kind = VideoKind::kLossless;
  request.size = ChooseVideoFrameSize(VideoKind::kLossless, std::nullopt, std::nullopt);
  request.label = std::string(ProgramName()) + ": Alt+F5";
  request.on_failure = Stopped;  // the show goes on
  request.sound_output = g_live.sound_output;
  request.card_registers = g_live.registers;
  request.card_registers_written = g_live.written;
  request.another_name = NextFreeName;
  if (!VideoFileOpen(request)) return;
  std::fprintf(stderr, "%s: recording %s\n", ProgramName(), request.path.c_str());
  g_live.recording.store(true);
}

void Stop() {
  g_live.recording.store(false);
  VideoFileClose(VideoEnd::kStopped);
}

}  // namespace

void LiveVideoToggle() {
  g_live.toggle_asked.store(true);
}

bool LiveVideoRecording() {
  return g_live.recording.load();
}

bool LiveVideoAttach(ChipOutput output) {
  g_live.sound_output = output;
  if (g_live.attached) return true;
  if (!pc::AddOplListener(ShadowWrite, nullptr)) {
    Say("the AdLib card has no room for another listener");
    return false;
  }
  g_live.attached = true;
  return true;
}

void LiveVideoServe(const pc::FrameView& frame) {
  if (g_live.attached && ++g_live.frames == kPreloadAfterFrames) VideoEncoderPreload();
  if (g_live.toggle_asked.exchange(false)) {
    if (VideoFileIsOpen())
      Stop();
    else
      Start();
  }
  if (VideoFileIsOpen()) VideoFileAddFrame(frame);
}

bool LiveVideoFinish() {
  if (!VideoFileIsOpen()) return true;
  g_live.recording.store(false);
  return VideoFileClose(VideoEnd::kProgramEnd);
}

}  // namespace host
