// SPDX-License-Identifier: GPL-2.0-or-later
// The video file's kind and frame size, from the words that ask for them.
#include "host/video/video_request.h"

#include <cctype>
#include <cstring>

#include "pc/vga.h"

namespace host {
namespace {

// Only the text is folded to lower case, so `ending` must be given in lower case.
bool EndsWithNoCase(const std::string& text, const char* ending) {
  const size_t n = std::strlen(ending);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    // std::tolower is undefined for negative values other than EOF, which a plain char above 127
    // may be.
    const unsigned char c = static_cast<unsigned char>(text[text.size() - n + i]);
    if (std::tolower(c) != ending[i]) return false;
  }
  return true;
}

// A whole number of plain digits, at most `max`; `text` moves past it.
bool ParseWhole(const char*& text, int max, int* out) {
  // Demands at least one digit, which also turns away signs, spaces and an empty string.
  if (*text < '0' || *text > '9') return false;
  long v = 0;
  while (*text >= '0' && *text <= '9') {
    v = v * 10 + (*text++ - '0');
    // Testing after every digit keeps v from overflowing on long input: with max 8, "800" stops at
    // 80. Leading zeros pass, so "08" reads as 8.
    if (v > max) return false;
  }
  *out = static_cast<int>(v);
  return true;
}

// "AxB" (or "AXB"), each 1..max.
bool ParsePair(const char* text, int max, int* first, int* second) {
  // *first may already be set when a later part fails, so callers parse into a local and copy it
  // on success.
  if (!ParseWhole(text, max, first)) return false;
  if (*text != 'x' && *text != 'X') return false;
  ++text;
  if (!ParseWhole(text, max, second)) return false;
  // Refuses trailing text such as "2x2x2", and the zeros that ParseWhole lets through.
  return *text == '\0' && *first >= 1 && *second >= 1;
}

}  // namespace

VideoKind VideoKindOfPath(const std::string& path) {
  // A bare extension is no file name.
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() > 4 && EndsWithNoCase(name, ".avi")) return VideoKind::kLossless;
  if (name.size() > 4 && EndsWithNoCase(name, ".mp4")) return VideoKind::kH264;
  return VideoKind::kNone;
}

bool ParseVideoScale(const char* text, VideoScale* out) {
  VideoScale s;
  if (!ParsePair(text, kMaxVideoScale, &s.across, &s.down)) return false;
  *out = s;
  return true;
}

bool ParseVideoFrameSize(const char* text, VideoFrameSize* out) {
  VideoFrameSize s;
  if (!ParsePair(text, kMaxVideoSidePixels, &s.width_pixels, &s.height_pixels)) return false;
  // ParsePair has already held both sides to the maximum; "1600x1201" fails here for its odd
  // height.
  for (int side : {s.width_pixels, s.height_pixels})
    if (side < kMinVideoSidePixels || side % 2 != 0) return false;
  *out = s;
  return true;
}

VideoFrameSize ChooseVideoFrameSize(VideoKind kind, const std::optional<VideoScale>& scale,
                                    const std::optional<VideoFrameSize>& size) {
  if (kind == VideoKind::kH264) return size.value_or(kDefaultH264FrameSize);
  // A scale of 3 by 2 gives 960×400.
  const VideoScale s = scale.value_or(kDefaultLosslessScale);
  return {pc::kScreenWidth * s.across, pc::kScreenHeight * s.down};
}

}  // namespace host
