// SPDX-License-Identifier: GPL-2.0-or-later
// The FFmpeg side of a video file (encoder_module.h), through
// the module that holds it: loaded at the first use, or ahead of time by
// VideoEncoderPreload. Used by the video file writer (video_file.h) only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/video/encoder_module.h"

namespace host {

// Starts loading the module on a thread of its own, so that a capture
// begun later does not wait for it. Harmless when loaded or loading.
void VideoEncoderPreload();

// Opens the encoders and writes the container's header. False with *cause
// (the module missing, a missing encoder, a write error) when it cannot;
// nothing stays open.
bool VideoEncoderOpen(const VideoEncoderSetup& setup, std::string* cause);

// The next frame: width × height pixels of 0x00RRGGBB, row-major; a
// repeat is the frame before it shown again.
bool VideoEncoderAddPicture(const uint32_t* rgb, bool repeat, std::string* cause);

// The next samples of the sound, mono at VideoSoundRateHz.
bool VideoEncoderAddSound(const int16_t* samples, size_t count, std::string* cause);

// Drains the encoders, writes the index and closes the file.
bool VideoEncoderFinish(std::string* cause);

// Drops everything without finishing the file (harmless when not open).
void VideoEncoderAbandon();

}  // namespace host
