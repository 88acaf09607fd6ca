// SPDX-License-Identifier: GPL-2.0-or-later
// Decoding a video file with FFmpeg's libraries.
#include "movie_reader.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

struct Reader {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  SwsContext* to_rgb = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  ~Reader() {
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
    sws_freeContext(to_rgb);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
};

AVCodecContext* OpenDecoder(AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(c, stream->codecpar);
  c->pkt_timebase = stream->time_base;
  if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&c);
  return c;
}

double Seconds(int64_t duration, AVRational base) {
  return duration == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(duration) * av_q2d(base);
}

}  // namespace

bool ReadMovie(const std::string& path, MovieFacts* facts,
               const std::function<void(int64_t, const std::vector<uint32_t>&)>& on_picture,
               std::vector<int16_t>* sound, std::string* error) {
  av_log_set_level(AV_LOG_ERROR);
  Reader r;
  if (avformat_open_input(&r.format, path.c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(r.format, nullptr) < 0) {
    *error = "cannot open " + path;
    return false;
  }
  const int vi = av_find_best_stream(r.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int ai = av_find_best_stream(r.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (vi < 0 || ai < 0) {
    *error = "a stream is missing";
    return false;
  }
  AVStream* vs = r.format->streams[vi];
  AVStream* as = r.format->streams[ai];
  facts->format = r.format->iformat->name;
  facts->video_codec = avcodec_get_name(vs->codecpar->codec_id);
  facts->audio_codec = avcodec_get_name(as->codecpar->codec_id);
  facts->width = vs->codecpar->width;
  facts->height = vs->codecpar->height;
  facts->rate_num = vs->r_frame_rate.num;
  facts->rate_den = vs->r_frame_rate.den;
  facts->avg_rate_num = vs->avg_frame_rate.num;
  facts->avg_rate_den = vs->avg_frame_rate.den;
  const AVRational sar = av_guess_sample_aspect_ratio(r.format, vs, nullptr);
  facts->sar_num = sar.num;
  facts->sar_den = sar.den;
  facts->frames_in_index = vs->nb_frames;
  facts->video_seconds = Seconds(vs->duration, vs->time_base);
  facts->audio_seconds = Seconds(as->duration, as->time_base);
  facts->sample_rate = as->codecpar->sample_rate;
  const char* profile = avcodec_profile_name(vs->codecpar->codec_id, vs->codecpar->profile);
  facts->profile = profile ? profile : "";

  r.video = OpenDecoder(vs);
  r.audio = OpenDecoder(as);
  r.frame = av_frame_alloc();
  r.packet = av_packet_alloc();
  if (!r.video || !r.audio) {
    *error = "no decoder";
    return false;
  }
  std::vector<uint32_t> rgb;
  int64_t pictures = 0;
  auto take = [&](AVCodecContext* c) -> bool {
    while (avcodec_receive_frame(c, r.frame) == 0) {
      if (c == r.video) {
        const AVFrame* f = r.frame;
        rgb.assign(static_cast<size_t>(f->width) * static_cast<size_t>(f->height), 0);
        r.to_rgb = sws_getCachedContext(
            r.to_rgb, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
            f->height, AV_PIX_FMT_0RGB32, SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (f->format == AV_PIX_FMT_YUV420P) {
          const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
          sws_setColorspaceDetails(r.to_rgb, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
        }
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(rgb.data())};
        int strides[1] = {f->width * 4};
        sws_scale(r.to_rgb, f->data, f->linesize, 0, f->height, planes, strides);
        on_picture(pictures++, rgb);
      } else {
        const int n = r.frame->nb_samples;
        if (r.frame->format == AV_SAMPLE_FMT_S16) {
          const int16_t* s = reinterpret_cast<const int16_t*>(r.frame->data[0]);
          sound->insert(sound->end(), s, s + n);
        } else if (r.frame->format == AV_SAMPLE_FMT_FLTP) {
          const float* s = reinterpret_cast<const float*>(r.frame->data[0]);
          for (int i = 0; i < n; ++i)
            sound->push_back(
                static_cast<int16_t>(std::lround(std::clamp(s[i], -1.0f, 1.0f) * 32767)));
        } else {
          return false;
        }
      }
      av_frame_unref(r.frame);
    }
    return true;
  };
  while (av_read_frame(r.format, r.packet) == 0) {
    AVCodecContext* c = r.packet->stream_index == vi   ? r.video
                        : r.packet->stream_index == ai ? r.audio
                                                       : nullptr;
    if (c && avcodec_send_packet(c, r.packet) < 0) {
      *error = "a packet does not decode";
      return false;
    }
    av_packet_unref(r.packet);
    if (c && !take(c)) {
      *error = "an unexpected sample format";
      return false;
    }
  }
  for (AVCodecContext* c : {r.video, r.audio}) {
    avcodec_send_packet(c, nullptr);
    if (!take(c)) return false;
  }
  return true;
}
