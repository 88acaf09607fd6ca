// SPDX-License-Identifier: GPL-2.0-or-later
// A video file's sound track.
#include "host/video/video_sound.h"

#include <algorithm>

#include "host/sound/sample_time.h"
#include "host/video/video_encoder.h"
#include "host/video/video_request.h"
#include "opl2/opl2.h"

namespace host {
namespace {

constexpr size_t kRenderChunkSamples = 4'096;

// At most `count` samples at the stream's rate.
bool Send(VideoSound& sound, const int16_t* samples, size_t count, std::string* cause) {
  if (count == 0) return true;
  if (!VideoEncoderAddSound(samples, count, cause)) return false;
  sound.samples += static_cast<int64_t>(count);
  return true;
}

// Chip samples, in order, into the stream (through the resampler when
// there is one), never past the stream's limit.
bool Emit(VideoSound& sound, const int16_t* samples, size_t count, std::string* cause) {
  if (!sound.resampler) {
    const int64_t room = sound.limit - sound.samples;
    return Send(sound, samples,
                static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(count))), cause);
  }
  Resampler& r = *sound.resampler;
  int16_t out[kRenderChunkSamples];
  while (count > 0) {
    const size_t taken = ResamplerPush(r, samples, count);
    samples += taken;
    count -= taken;
    for (size_t n; (n = ResamplerPull(r, out, kRenderChunkSamples)) > 0;) {
      const int64_t room = sound.limit - sound.samples;
      if (!Send(sound, out, static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(n))),
                cause))
        return false;
    }
  }
  return true;
}

}  // namespace

void VideoSoundOpen(VideoSound& sound, int rate_hz, ChipOutput output, const uint8_t* registers,
                    const bool* written, pc::EmuTime now) {
  sound = VideoSound{};
  sound.rate_hz = rate_hz;
  if (rate_hz != opl::kOplRateHz) {
    sound.resampler = std::make_unique<Resampler>();
    ResamplerInit(*sound.resampler, opl::kOplRateHz, rate_hz);
  }
  OplTimelineReset(sound.timeline, output);
  if (registers && written) {
    for (int reg = 0; reg < 256; ++reg)
      if (written[reg]) OplTimelineWrite(sound.timeline, static_cast<uint8_t>(reg), registers[reg]);
  }
  sound.timeline.rendered_samples = SampleAtTime(now, opl::kOplRateHz);
}

void VideoSoundClose(VideoSound& sound) {
  sound.resampler.reset();
}

// The lossless stream begins at the chip sample the first frame falls in,
// H.264's at the frame's time itself. The resampler's output k already sits
// on its input k · in / out (it starts over silence of its own, so no
// earlier input is fed: that would put the sound behind the picture); its
// first output is moved on to where the frame's time falls between two chip
// samples.
void VideoSoundStart(VideoSound& sound, pc::EmuTime first_frame_time) {
  sound.started = true;
  sound.start_sample = SampleAtTime(first_frame_time, opl::kOplRateHz);
  if (!sound.resampler) return;
  // The time past that sample, in 1 / kPsPerSecond of a chip sample.
  const int64_t past_sample =
      first_frame_time % pc::kPsPerSecond * opl::kOplRateHz % pc::kPsPerSecond;
  sound.resampler->time_remainder =
      static_cast<uint32_t>(past_sample * sound.rate_hz / pc::kPsPerSecond);
}

bool VideoSoundRenderTo(VideoSound& sound, pc::EmuTime time, std::string* cause) {
  const int64_t sample = SampleAtTime(time, opl::kOplRateHz);
  int16_t chunk[kRenderChunkSamples];
  OplTimeline& t = sound.timeline;
  for (;;) {
    const int64_t before = t.rendered_samples;
    const size_t n = OplTimelineRender(t, sample, chunk, kRenderChunkSamples);
    if (n == 0) return true;
    if (!sound.started) continue;
    const int64_t skip = std::max<int64_t>(0, sound.start_sample - before);
    if (skip >= static_cast<int64_t>(n)) continue;
    if (!Emit(sound, chunk + skip, n - static_cast<size_t>(skip), cause)) return false;
  }
}

bool VideoSoundWrite(VideoSound& sound, pc::EmuTime time, uint8_t reg, uint8_t value,
                     std::string* cause) {
  if (!VideoSoundRenderTo(sound, time, cause)) return false;
  OplTimelineWrite(sound.timeline, reg, value);
  sound.last_write_time = time;
  return true;
}

int64_t VideoSoundSamplesFor(const VideoSound& sound, int64_t frames) {
  return frames * kVideoFrameRateDenominator * sound.rate_hz / kVideoFrameRateNumerator;
}

bool VideoSoundFillToLimit(VideoSound& sound, std::string* cause) {
  const int16_t silence[kRenderChunkSamples] = {};
  while (sound.samples < sound.limit)
    if (!Emit(sound, silence, kRenderChunkSamples, cause)) return false;
  return true;
}

}  // namespace host
