// SPDX-License-Identifier: GPL-2.0-or-later
// What the video file writer asks of its encoder, and what the FFmpeg
// encoder (src/host/ffmpeg) offers: a module of its own,
// libintro_video_encoder.so beside the program, loaded with dlopen only
// when a video is written and linked to nothing of ours. FFmpeg's
// libraries bring some 130 shared libraries of their own, whose loading
// would otherwise come before every start of the program, video or not.
//
// One container with a picture stream and a sound stream, fed in order.
// The frame rate is the VGA's own, 25,175,000 / (800 × 449) = 125,875 /
// 1,796 Hz, stored as that fraction; the picture is shown at 4:3 whatever
// its size.
//   lossless (.avi): FFV1 version 3 (intra frames in slices, RGB kept
//   exactly) and 16-bit PCM
//   H.264 (.mp4): libx264 High, yuv420p, BT.709 limited range; AAC-LC; the
//   index at the front, as video sites ask
// One file at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>

#include "host/video/video_request.h"
#include "opl2/opl2.h"
#include "pc/clock.h"

namespace host {

inline constexpr int64_t kVgaFrameDotsGcd =
    std::gcd(pc::kVgaDotClockHz, pc::kVgaDotsPerLine* pc::kVgaLinesPerFrame);
inline constexpr int kVideoFrameRateNumerator =
    static_cast<int>(pc::kVgaDotClockHz / kVgaFrameDotsGcd);  // 125,875
inline constexpr int kVideoFrameRateDenominator =
    static_cast<int>(pc::kVgaDotsPerLine * pc::kVgaLinesPerFrame / kVgaFrameDotsGcd);  // 1,796
static_assert(kVideoFrameRateNumerator == 125'875 && kVideoFrameRateDenominator == 1'796);

inline constexpr int kH264SoundRateHz = 48'000;

// The sound stream's rate: the chip's 49,716 Hz in the lossless kind.
constexpr int VideoSoundRateHz(VideoKind kind) {
  return kind == VideoKind::kLossless ? opl::kOplRateHz : kH264SoundRateHz;
}

struct VideoEncoderSetup {
  std::string path;  // created by the caller, empty; the encoder writes it
  VideoKind kind = VideoKind::kNone;
  int width_pixels = 0;
  int height_pixels = 0;
};

// What the module offers. Each failure gives *cause in words.
struct VideoEncoderOps {
  int version;  // kVideoEncoderOpsVersion: the program and the module built together
  // Opens the encoders and writes the container's header; nothing stays
  // open after a failure.
  bool (*open)(const VideoEncoderSetup& setup, std::string* cause);
  // The next frame: width × height pixels of 0x00RRGGBB, row-major. A
  // repeat is the frame before it shown again (rgb unchanged since), and
  // costs no conversion or second encoding.
  bool (*add_picture)(const uint32_t* rgb, bool repeat, std::string* cause);
  // The next samples of the sound, mono at VideoSoundRateHz.
  bool (*add_sound)(const int16_t* samples, size_t count, std::string* cause);
  // Drains the encoders, writes the index and closes the file.
  bool (*finish)(std::string* cause);
  // Drops everything without finishing the file (harmless when not open).
  void (*abandon)();
};

inline constexpr int kVideoEncoderOpsVersion = 2;
inline constexpr char kVideoEncoderModuleFile[] = "libintro_video_encoder.so";
inline constexpr char kVideoEncoderEntry[] = "IntroVideoEncoderOps";

}  // namespace host

// The module's one exported symbol.
extern "C" const host::VideoEncoderOps* IntroVideoEncoderOps();
