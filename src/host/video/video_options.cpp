// SPDX-License-Identifier: GPL-2.0-or-later
// The command line's video options read into a request.
#include "host/video/video_options.h"

namespace host {
namespace {

// Each value on its own, then how they go together; "" when they do.
std::string VideoOptionsFault(const Options& o, VideoScale* scale, VideoFrameSize* size) {
  // An empty path that was given is refused here too, because it has no ending to tell a kind by.
  if (o.video_path_given && VideoKindOfPath(o.video_path) == VideoKind::kNone)
    return "--video takes a name ending in .avi (lossless) or .mp4 (H.264), not '" + o.video_path +
           "'";
  // The check also fills *scale for ReadVideoRequest; when the option was not given, the short
  // circuit leaves it at 0 by 0.
  if (o.video_scale_given && !ParseVideoScale(o.video_scale_text.c_str(), scale))
    return "--video-scale takes AxB, whole factors from 1 to 8, not '" + o.video_scale_text + "'";
  if (o.video_size_given && !ParseVideoFrameSize(o.video_size_text.c_str(), size))
    return "--video-size takes WxH, even numbers of pixels from 16 to 4096, not '" +
           o.video_size_text + "'";
  // Has to precede the return below, which accepts every run without --video: a lone
  // "--video-scale 2x2" would otherwise pass and be ignored.
  if ((o.video_scale_given || o.video_size_given) && !o.video_path_given)
    return "--video-scale and --video-size need --video";
  if (!o.video_path_given) return "";
  if (!o.headless) return "--video needs --headless (in the window, Alt+F5 records a video)";
  if (o.pace != pc::Pace::kMachine) return "--video needs --pace machine: a frame at every retrace";
  const VideoKind kind = VideoKindOfPath(o.video_path);
  // The first check has already refused kNone, so a mismatch here can only mean the other kind of
  // file.
  if (o.video_scale_given && kind != VideoKind::kLossless)
    return "--video-scale is for .avi files; an .mp4 takes --video-size";
  if (o.video_size_given && kind != VideoKind::kH264)
    return "--video-size is for .mp4 files; an .avi takes --video-scale";
  return "";
}

}  // namespace

std::optional<VideoRequest> ReadVideoRequest(const Options& options, std::string* error) {
  VideoScale scale;
  VideoFrameSize size;
  if (std::string fault = VideoOptionsFault(options, &scale, &size); !fault.empty()) {
    *error = fault;
    return std::nullopt;
  }
  VideoRequest request;
  // Asking for no video is not an error: the caller gets a request with an empty path, not
  // nullopt.
  if (!options.video_path_given) return request;
  request.path = options.video_path;
  request.kind = VideoKindOfPath(request.path);
  // Values whose option was not given are still 0 by 0, so they go in as nullopt and the kind's
  // default applies.
  request.size = ChooseVideoFrameSize(
      request.kind, options.video_scale_given ? std::optional(scale) : std::nullopt,
      options.video_size_given ? std::optional(size) : std::nullopt);
  return request;
}

}  // namespace host
