// SPDX-License-Identifier: GPL-2.0-or-later
// The video file of a run: frames in retrace order beside the sound track
// (video_sound.h), the end hold, and the file's safe arrival under its name.
#include "host/video/video_file.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "host/output/output_identity.h"
#include "host/output/temp_output.h"
#include "host/picture/frame_copy.h"
#include "host/video/frame_picture.h"
#include "host/video/video_encoder.h"
#include "host/video/video_sound.h"

namespace host {
namespace {

constexpr double kFramePeriodPs = static_cast<double>(kVideoFrameRateDenominator) *
                                  static_cast<double>(pc::kPsPerSecond) / kVideoFrameRateNumerator;
struct VideoFile {
  bool open = false;
  bool failed = false;
  bool closing = false;  // failures are told by VideoFileClose's result
  VideoFileRequest request;
  TempOutput out;  // the file on its way to its name
  FramePicture picture;
  FrameCopy shown;     // what `picture` was drawn from
  int64_t frames = 0;  // encoded, holds and repeats included
  bool first_frame_seen = false;
  pc::EmuTime first_frame_time = 0;
  VideoSound sound;
};
VideoFile g_video;

void RemoveTemp() {
  TempOutputDiscard(g_video.out);
}

void OnOplWrite(void* context, pc::EmuTime time, uint8_t reg, uint8_t value);

void Detach() {
  pc::RemoveOplListener(OnOplWrite, nullptr);
  g_video.open = false;
  VideoSoundClose(g_video.sound);
  g_video.picture = FramePicture{};
}

// One line on stderr, the file taken away, the owner told (once).
void Fail(const std::string& cause) {
  if (g_video.failed) return;
  g_video.failed = true;
  std::fprintf(stderr, "%s: cannot write %s: %s\n", g_video.request.label.c_str(),
               g_video.request.path.c_str(), cause.c_str());
  VideoEncoderAbandon();
  RemoveTemp();
  Detach();
  if (!g_video.closing && g_video.request.on_failure) g_video.request.on_failure();
}

bool Healthy() {
  return g_video.open && !g_video.failed;
}

void OnOplWrite(void*, pc::EmuTime time, uint8_t reg, uint8_t value) {
  if (!Healthy()) return;
  std::string cause;
  if (!VideoSoundWrite(g_video.sound, time, reg, value, &cause)) Fail(cause);
}

// The picture drawn last, once more when `repeat`.
bool EncodePicture(bool repeat) {
  std::string cause;
  if (!VideoEncoderAddPicture(g_video.picture.rgb.data(), repeat, &cause)) {
    Fail(cause);
    return false;
  }
  ++g_video.frames;
  return true;
}

}  // namespace

bool VideoFileOpen(const VideoFileRequest& request) {
  VideoFileAbandon();
  g_video = VideoFile{};
  g_video.request = request;
  const char* label = request.label.c_str();
  const char* path = request.path.c_str();
  if (const int error = TempOutputCreate(g_video.out, request.path, AtItsName::kNothing)) {
    if (error == EEXIST)
      std::fprintf(stderr, "%s: %s\n", label, NotReplacedText(request.path).c_str());
    else
      std::fprintf(stderr, "%s: cannot create %s: %s\n", label, path, std::strerror(error));
    return false;
  }
  g_video.out.another_name = request.another_name;

  VideoEncoderSetup setup;
  setup.path = g_video.out.temp_path;
  setup.kind = request.kind;
  setup.width_pixels = request.size.width_pixels;
  setup.height_pixels = request.size.height_pixels;
  std::string cause;
  if (!VideoEncoderOpen(setup, &cause)) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", label, path, cause.c_str());
    RemoveTemp();
    return false;
  }
  // Left by any output of a killed run, said in the program's own name.
  RemoveStaleTempOutputs(DirectoryOf(request.path),
                         request.label.substr(0, request.label.find(':')));
  if (!pc::AddOplListener(OnOplWrite, nullptr)) {
    std::fprintf(stderr, "%s: the AdLib card has no room for another listener\n", label);
    VideoEncoderAbandon();
    RemoveTemp();
    return false;
  }
  FramePictureInit(g_video.picture, request.size.width_pixels, request.size.height_pixels);
  // A capture that starts mid-run begins its track where the chip is now.
  VideoSoundOpen(g_video.sound, VideoSoundRateHz(request.kind), request.sound_output,
                 request.card_registers, request.card_registers_written, pc::Now());
  g_video.open = true;
  return true;
}

bool VideoFileIsOpen() {
  return g_video.open;
}

void VideoFileAddFrame(const pc::FrameView& frame) {
  if (!Healthy()) return;
  if (!g_video.first_frame_seen) {
    g_video.first_frame_seen = true;
    g_video.first_frame_time = frame.time;
    VideoSoundStart(g_video.sound, frame.time);
  }
  const int64_t index =
      std::llround(static_cast<double>(frame.time - g_video.first_frame_time) / kFramePeriodPs);
  if (index < g_video.frames) return;  // a second frame within one retrace
  while (g_video.frames < index)
    if (!EncodePicture(true)) return;
  // A screen that did not change since the last frame is that picture again.
  if (FrameCopyShows(g_video.shown, frame)) {
    EncodePicture(true);
    return;
  }
  FrameCopyTake(g_video.shown, frame);
  FramePictureDraw(g_video.picture, frame);
  EncodePicture(false);
}

bool VideoFileClose(VideoEnd end) {
  if (!g_video.open) {
    const bool whole = !g_video.failed;
    g_video.failed = false;
    return whole;
  }
  // A run that ends before its first frame has nothing to show: no file at
  // all, rather than one without a picture.
  if (!g_video.first_frame_seen) {
    VideoFileAbandon();
    return true;
  }
  g_video.closing = true;
  const pc::EmuTime sound_end =
      end == VideoEnd::kProgramEnd ? g_video.sound.last_write_time : pc::Now();
  std::string cause;
  const int64_t hold_frames =
      end == VideoEnd::kStopped
          ? 0
          : static_cast<int64_t>(
                std::ceil(kEndHoldSeconds * static_cast<double>(kVideoFrameRateNumerator) /
                          kVideoFrameRateDenominator));
  // The sound as long as the pictures, never longer: silence after it to
  // the end of the last frame.
  g_video.sound.limit = VideoSoundSamplesFor(g_video.sound, g_video.frames + hold_frames);
  if (Healthy() && !VideoSoundRenderTo(g_video.sound, sound_end, &cause)) Fail(cause);
  for (int64_t i = 0; i < hold_frames && Healthy(); ++i) EncodePicture(true);
  if (Healthy() && !VideoSoundFillToLimit(g_video.sound, &cause)) Fail(cause);
  if (Healthy() && !VideoEncoderFinish(&cause)) Fail(cause);
  if (Healthy()) {
    const std::string asked = g_video.out.path;
    const int error = TempOutputCommit(g_video.out);
    if (error == 0 && g_video.out.path != asked) {
      std::fprintf(stderr, "%s: %s was taken meanwhile; the video is %s\n",
                   g_video.request.label.c_str(), asked.c_str(), g_video.out.path.c_str());
      g_video.request.path = g_video.out.path;
    }
    if (error != 0)
      Fail(error == EEXIST ? "a file of that name appeared; not replaced" : std::strerror(error));
  }
  const bool whole = !g_video.failed;
  if (g_video.open) Detach();
  g_video.failed = false;
  g_video.closing = false;
  return whole;
}

void VideoFileAbandon() {
  if (!g_video.open) return;
  VideoEncoderAbandon();
  RemoveTemp();
  Detach();
}

}  // namespace host
