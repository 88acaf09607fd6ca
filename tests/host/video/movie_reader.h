// SPDX-License-Identifier: GPL-2.0-or-later
// Reads a video file back with libavformat and libavcodec, as any player
// would: what the container says of its streams, every picture as
// 0x00RRGGBB, and the sound as 16-bit samples.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MovieFacts {
  std::string video_codec, audio_codec, format;
  int width = 0, height = 0;
  int rate_num = 0, rate_den = 0;          // the stream's frame rate as stored
  int avg_rate_num = 0, avg_rate_den = 0;  // frames over duration
  int sar_num = 0, sar_den = 0;
  int64_t frames_in_index = 0;  // nb_frames
  double video_seconds = 0;     // the video stream's duration
  double audio_seconds = 0;     // the audio stream's duration
  int sample_rate = 0;
  std::string profile;
};

// on_picture(index, rgb) for each decoded picture in display order; the
// sound, decoded and converted to 16-bit mono, in *sound. False (with the
// reason in *error) when the file cannot be read.
bool ReadMovie(const std::string& path, MovieFacts* facts,
               const std::function<void(int64_t, const std::vector<uint32_t>&)>& on_picture,
               std::vector<int16_t>* sound, std::string* error);
