// SPDX-License-Identifier: GPL-2.0-or-later
// What a video file is asked to be: its kind, told by the file's extension,
// and its frame size; the words of --video-scale and --video-size read
// into them (video_options.h reads the command line's video options).
#pragma once

#include <optional>
#include <string>

namespace host {

enum class VideoKind {
  kNone,      // not a name the writer knows
  kLossless,  // .avi: FFV1 pictures, 16-bit PCM at the chip's rate
  kH264,      // .mp4: H.264 High, yuv420p, AAC-LC at 48 kHz
};

// Mode 13h scaled by whole factors: the lossless frame is 320·across by
// 200·down.
struct VideoScale {
  int across = 0;
  int down = 0;
};

struct VideoFrameSize {
  int width_pixels = 0;
  int height_pixels = 0;
};

inline constexpr VideoScale kDefaultLosslessScale = {2, 2};  // 640×400
// The smallest 4:3 frame of square pixels that holds 320×200 in whole
// factors: 5 across, 6 down.
inline constexpr VideoFrameSize kDefaultH264FrameSize = {1600, 1200};
inline constexpr int kMaxVideoScale = 8;
inline constexpr int kMinVideoSidePixels = 16;
inline constexpr int kMaxVideoSidePixels = 4096;

// By the extension, in any case: ".avi" lossless, ".mp4" H.264.
VideoKind VideoKindOfPath(const std::string& path);

// "AxB" with whole factors 1..kMaxVideoScale; false for anything else.
bool ParseVideoScale(const char* text, VideoScale* out);
// "WxH", each even (4:2:0 halves both) and kMinVideoSidePixels..kMaxVideoSidePixels.
bool ParseVideoFrameSize(const char* text, VideoFrameSize* out);

// The frame size of the kind: the scale (or the default) for the lossless
// kind, the size (or the default) for H.264.
VideoFrameSize ChooseVideoFrameSize(VideoKind kind, const std::optional<VideoScale>& scale,
                                    const std::optional<VideoFrameSize>& size);

}  // namespace host
