// SPDX-License-Identifier: GPL-2.0-or-later
// The video file that the command line asks for: --video, --video-scale and
// --video-size as the host's options hold them, read into a request. The
// host's main reads it right after the options, so that a bad request is
// refused before anything runs; the video tap reads it again at the start.
#pragma once

#include <optional>
#include <string>

#include "host/run/options.h"
#include "host/video/video_request.h"

namespace host {

struct VideoRequest {
  std::string path;  // empty: no video file
  VideoKind kind = VideoKind::kNone;
  VideoFrameSize size;
};

// The request, or nullopt with a one-line message in *error (said with the
// usage) when the options ask for no file the writer can make in this run.
std::optional<VideoRequest> ReadVideoRequest(const Options& options, std::string* error);

}  // namespace host
