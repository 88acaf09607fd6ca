// The video file of a run: frames in retrace order beside the sound track
// (video_sound.h), the end hold, and the file's safe arrival under its name.
#include "host/video/video_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

#include "host/picture/screen_copy.h"
#include "host/video/frame_picture.h"
#include "host/video/video_encoder.h"
#include "host/video/video_sound.h"
#include "host/video/video_temp_file.h"

namespace host {
namespace {

constexpr double kFramePeriodPs = static_cast<double>(kVideoFrameRateDenominator) *
                                  static_cast<double>(pc::kPsPerSecond) / kVideoFrameRateNumerator;
// Other names tried for a file whose name was taken meanwhile, each one
// free when it was chosen.
constexpr int kAnotherNameTries = 10;

struct VideoFile {
  bool open = false;
  bool failed = false;
  bool closing = false;  // failures are told by VideoFileClose's result
  VideoFileRequest request;
  std::string temp_path;
  FramePicture picture;
  ScreenCopy shown;    // what `picture` was drawn from
  int64_t frames = 0;  // encoded, holds and repeats included
  bool first_frame_seen = false;
  pc::EmuTime first_frame_time = 0;
  VideoSound sound;
};
VideoFile g_video;

void RemoveTemp() {
  if (!g_video.temp_path.empty()) ::unlink(g_video.temp_path.c_str());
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

// The directory part of `path`, with its slash ("" for the current one).
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Gives the complete file its name, never over an existing file.
int MoveIntoPlace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace rename: a hard link fails on an
  // existing name just as well.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// The complete file under its name, or under another one the request
// offers when that was taken meanwhile (said on stderr).
int GiveItsName() {
  VideoFileRequest& request = g_video.request;
  int error = MoveIntoPlace(g_video.temp_path, request.path);
  for (int tries = 0; error == EEXIST && request.another_name && tries < kAnotherNameTries;
       ++tries) {
    const std::string name = request.another_name();
    if (name.empty()) break;
    std::fprintf(stderr, "%s: %s was taken meanwhile; the video is %s\n", request.label.c_str(),
                 request.path.c_str(), name.c_str());
    request.path = name;
    error = MoveIntoPlace(g_video.temp_path, request.path);
  }
  return error;
}

}  // namespace

bool VideoFileOpen(const VideoFileRequest& request) {
  VideoFileAbandon();
  g_video = VideoFile{};
  g_video.request = request;
  const char* label = request.label.c_str();
  const char* path = request.path.c_str();
  struct stat st;
  if (::lstat(path, &st) == 0) {
    std::fprintf(stderr, "%s: %s exists; not replaced\n", label, path);
    return false;
  }
  if (errno != ENOENT) {
    std::fprintf(stderr, "%s: cannot create %s: %s\n", label, path, std::strerror(errno));
    return false;
  }
  const std::string dir = DirectoryOf(request.path);
  const long name_max = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  g_video.temp_path =
      dir + VideoTempName(BaseNameOf(request.path), ::getpid(), name_max > 0 ? name_max : NAME_MAX);
  const int fd = ::open(g_video.temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    std::fprintf(stderr, "%s: cannot create %s: %s\n", label, path, std::strerror(errno));
    g_video.temp_path.clear();
    return false;
  }
  ::close(fd);

  VideoEncoderSetup setup;
  setup.path = g_video.temp_path;
  setup.kind = request.kind;
  setup.width_pixels = request.size.width_pixels;
  setup.height_pixels = request.size.height_pixels;
  std::string cause;
  if (!VideoEncoderOpen(setup, &cause)) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", label, path, cause.c_str());
    RemoveTemp();
    return false;
  }
  RemoveStaleVideoTemps(dir, request.label);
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
  if (ScreenCopyShows(g_video.shown, frame)) {
    EncodePicture(true);
    return;
  }
  ScreenCopyTake(g_video.shown, frame);
  FramePictureDraw(g_video.picture, frame);
  EncodePicture(false);
}

bool VideoFileClose(VideoEnd end) {
  if (!g_video.open) {
    const bool whole = !g_video.failed;
    g_video.failed = false;
    return whole;
  }
  g_video.closing = true;
  const pc::EmuTime sound_end =
      end == VideoEnd::kProgramEnd ? g_video.sound.last_write_time : pc::Now();
  std::string cause;
  if (g_video.first_frame_seen) {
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
  }
  if (Healthy() && !VideoEncoderFinish(&cause)) Fail(cause);
  if (Healthy()) {
    if (const int error = GiveItsName())
      Fail(error == EEXIST ? "a file of that name appeared; not replaced" : std::strerror(error));
  }
  const bool whole = !g_video.failed;
  if (g_video.open) Detach();
  g_video.failed = false;
  g_video.closing = false;
  g_video.temp_path.clear();
  return whole;
}

void VideoFileAbandon() {
  if (!g_video.open) return;
  VideoEncoderAbandon();
  RemoveTemp();
  Detach();
  g_video.temp_path.clear();
}

}  // namespace host
