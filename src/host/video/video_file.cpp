// The video file of a run: frames in retrace order, the chip's sound, the
// end hold, and the file's safe arrival under its name.
#include "host/video/video_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "host/picture/screen_copy.h"
#include "host/sound/opl_timeline.h"
#include "host/sound/resampler.h"
#include "host/video/frame_picture.h"
#include "host/video/video_encoder.h"
#include "host/video/video_temp_file.h"
#include "opl2/opl2.h"

namespace host {
namespace {

constexpr size_t kRenderChunkSamples = 4'096;
constexpr double kFramePeriodPs = static_cast<double>(kVideoFrameRateDenominator) *
                                  static_cast<double>(pc::kPsPerSecond) / kVideoFrameRateNumerator;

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

  OplTimeline timeline;
  pc::EmuTime last_write_time = 0;
  // Chip samples from here on go to the sound stream; none before the
  // first frame.
  int64_t sound_start_sample = 0;
  int sound_rate_hz = 0;
  int64_t sound_samples = 0;             // handed to the encoder
  int64_t sound_limit = INT64_MAX;       // the stream's length, once known
  std::unique_ptr<Resampler> resampler;  // H.264: the chip's rate to 48 kHz
};
VideoFile g_video;

// The sound stream's length for `frames` frames: floor(frames · period · rate).
int64_t SoundSamplesFor(int64_t frames) {
  return frames * kVideoFrameRateDenominator * g_video.sound_rate_hz / kVideoFrameRateNumerator;
}

void RemoveTemp() {
  if (!g_video.temp_path.empty()) ::unlink(g_video.temp_path.c_str());
}

void OnOplWrite(void* context, pc::EmuTime time, uint8_t reg, uint8_t value);

void Detach() {
  pc::RemoveOplListener(OnOplWrite, nullptr);
  g_video.open = false;
  g_video.resampler.reset();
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

// At most `count` samples at the sound stream's rate; false after a failure.
bool Send(const int16_t* samples, size_t count) {
  std::string cause;
  if (count == 0) return true;
  if (!VideoEncoderAddSound(samples, count, &cause)) {
    Fail(cause);
    return false;
  }
  g_video.sound_samples += static_cast<int64_t>(count);
  return true;
}

// Chip samples, in order, into the sound stream (through the resampler for
// H.264), never past `limit` samples of the stream.
bool Emit(const int16_t* samples, size_t count, int64_t limit) {
  if (!g_video.resampler) {
    const int64_t room = limit - g_video.sound_samples;
    return Send(samples, static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(count))));
  }
  Resampler& r = *g_video.resampler;
  int16_t out[kRenderChunkSamples];
  while (count > 0) {
    const size_t taken = ResamplerPush(r, samples, count);
    samples += taken;
    count -= taken;
    for (size_t n; (n = ResamplerPull(r, out, kRenderChunkSamples)) > 0;) {
      const int64_t room = limit - g_video.sound_samples;
      if (!Send(out, static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(n)))))
        return false;
    }
  }
  return true;
}

// Renders the chip up to `sample`; what precedes the stream's start is
// rendered for the chip's state only.
bool RenderTo(int64_t sample) {
  int16_t chunk[kRenderChunkSamples];
  OplTimeline& t = g_video.timeline;
  while (Healthy()) {
    const int64_t before = t.rendered_samples;
    const size_t n = OplTimelineRender(t, sample, chunk, kRenderChunkSamples);
    if (n == 0) return true;
    if (!g_video.first_frame_seen) continue;
    const int64_t skip = std::max<int64_t>(0, g_video.sound_start_sample - before);
    if (skip >= static_cast<int64_t>(n)) continue;
    if (!Emit(chunk + skip, n - static_cast<size_t>(skip), g_video.sound_limit)) return false;
  }
  return false;
}

void OnOplWrite(void*, pc::EmuTime time, uint8_t reg, uint8_t value) {
  if (!Healthy()) return;
  if (!RenderTo(SampleAtTime(time, opl::kOplRateHz))) return;
  OplTimelineWrite(g_video.timeline, reg, value);
  g_video.last_write_time = time;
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

// The sound stream begins at the first frame: the lossless one at the chip
// sample it falls in, H.264's at the frame's time itself. The resampler's
// output k already sits on its input k · in / out (it starts over silence
// of its own, so no earlier input is fed: that would put the sound behind
// the picture); its first output is moved on to where the frame's time
// falls between two chip samples.
void StartSound(pc::EmuTime first_frame_time) {
  g_video.sound_start_sample = SampleAtTime(first_frame_time, opl::kOplRateHz);
  if (!g_video.resampler) return;
  // The time past that sample, in 1 / kPsPerSecond of a chip sample.
  const int64_t past_sample =
      first_frame_time % pc::kPsPerSecond * opl::kOplRateHz % pc::kPsPerSecond;
  g_video.resampler->time_remainder =
      static_cast<uint32_t>(past_sample * g_video.sound_rate_hz / pc::kPsPerSecond);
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
  g_video.sound_rate_hz = VideoSoundRateHz(request.kind);
  if (g_video.sound_rate_hz != opl::kOplRateHz) {
    g_video.resampler = std::make_unique<Resampler>();
    ResamplerInit(*g_video.resampler, opl::kOplRateHz, g_video.sound_rate_hz);
  }
  if (!pc::AddOplListener(OnOplWrite, nullptr)) {
    std::fprintf(stderr, "%s: the AdLib card has no room for another listener\n", label);
    VideoEncoderAbandon();
    RemoveTemp();
    g_video.resampler.reset();
    return false;
  }
  FramePictureInit(g_video.picture, request.size.width_pixels, request.size.height_pixels);
  OplTimelineReset(g_video.timeline, request.sound_output);
  if (request.card_registers && request.card_registers_written) {
    for (int reg = 0; reg < 256; ++reg)
      if (request.card_registers_written[reg])
        OplTimelineWrite(g_video.timeline, static_cast<uint8_t>(reg), request.card_registers[reg]);
  }
  // A capture that starts mid-run begins its timeline where the chip is now:
  // the card's earlier writes were not heard, so it starts from silence.
  g_video.timeline.rendered_samples = SampleAtTime(pc::Now(), opl::kOplRateHz);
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
    StartSound(frame.time);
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
  const pc::EmuTime sound_end = end == VideoEnd::kProgramEnd ? g_video.last_write_time : pc::Now();
  if (g_video.first_frame_seen) {
    const int64_t hold_frames =
        end == VideoEnd::kStopped
            ? 0
            : static_cast<int64_t>(
                  std::ceil(kEndHoldSeconds * static_cast<double>(kVideoFrameRateNumerator) /
                            kVideoFrameRateDenominator));
    // The sound as long as the pictures, never longer: silence after it to
    // the end of the last frame.
    g_video.sound_limit = SoundSamplesFor(g_video.frames + hold_frames);
    RenderTo(SampleAtTime(sound_end, opl::kOplRateHz));
    for (int64_t i = 0; i < hold_frames && Healthy(); ++i) EncodePicture(true);
    const int16_t silence[kRenderChunkSamples] = {};
    while (Healthy() && g_video.sound_samples < g_video.sound_limit) {
      if (!Emit(silence, kRenderChunkSamples, g_video.sound_limit)) break;
    }
  }
  std::string cause;
  if (Healthy() && !VideoEncoderFinish(&cause)) Fail(cause);
  if (Healthy()) {
    if (const int error = MoveIntoPlace(g_video.temp_path, g_video.request.path))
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
