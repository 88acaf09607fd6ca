// SPDX-License-Identifier: GPL-2.0-or-later
// The container and the two encoders, through FFmpeg's libraries.
#include <sys/prctl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/video/encoder_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "host/ffmpeg/picture_pool.h"

namespace host {
namespace {

constexpr AVRational kFrameRate = {kVideoFrameRateNumerator, kVideoFrameRateDenominator};
constexpr AVRational kFramePeriod = {kVideoFrameRateDenominator, kVideoFrameRateNumerator};
constexpr int kDisplayAspectWidth = 4;
constexpr int kDisplayAspectHeight = 3;
// PCM has no frame of its own: the sound goes out in pieces of this size.
constexpr int kPcmPacketSamples = 2'048;
constexpr int64_t kAacBitRate = 160'000;
// Flat pictures with sharp pixel edges, 5 pixels wide: the 2×2 chroma
// blocks of 4:2:0 straddle every other edge, which alone keeps the picture
// near 41 dB; CRF 12 adds little loss to that, and "faster" keeps a whole
// run within seconds.
constexpr const char* kX264Crf = "12";
constexpr const char* kX264Preset = "faster";
// FFV1 version 3, every frame a key frame coded in slices side by side,
// with Golomb-Rice codes (the cheapest to code); one encoder on a thread
// of its own (picture_pool.h).
constexpr int kFfv1Version = 3;
constexpr const char* kFfv1GolombRiceCoder = "0";
constexpr unsigned kMaxFfv1Threads = 16;
constexpr int kMaxFfv1Slices = 64;
// x264 with its threads on slices of one frame at a time, no B-frames, one
// reference and no look-ahead: frame threads and look-ahead each hold
// whole frames (some 12 MB at 1600×1200), which took about 700 MB.
constexpr unsigned kMaxX264Threads = 8;
constexpr const char* kX264Memory = "sliced-threads=1:rc-lookahead=0:bframes=0:ref=1";

struct Encoder {
  VideoKind kind = VideoKind::kNone;
  AVFormatContext* format = nullptr;
  AVCodecContext* picture_codec = nullptr;
  AVCodecContext* sound_codec = nullptr;
  AVStream* picture_stream = nullptr;
  AVStream* sound_stream = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* to_yuv = nullptr;
  int width = 0;
  int height = 0;
  int64_t pictures = 0;
  int64_t samples = 0;           // handed to the sound encoder
  int sound_piece = 0;           // samples a sound frame holds
  std::vector<int16_t> pending;  // samples short of a whole sound frame
};
Encoder g_encoder;

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

bool Fail(std::string* cause, const std::string& text) {
  *cause = text;
  return false;
}

// Moves every packet the encoder has ready into the container.
bool Drain(AVCodecContext* codec, AVStream* stream, std::string* cause) {
  for (;;) {
    int r = avcodec_receive_packet(codec, g_encoder.packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return Fail(cause, "the encoder failed: " + ErrorText(r));
    av_packet_rescale_ts(g_encoder.packet, codec->time_base, stream->time_base);
    g_encoder.packet->stream_index = stream->index;
    r = av_interleaved_write_frame(g_encoder.format, g_encoder.packet);
    if (r < 0) return Fail(cause, ErrorText(r));
  }
}

bool Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string* cause) {
  const int r = avcodec_send_frame(codec, frame);
  if (r < 0) return Fail(cause, "the encoder failed: " + ErrorText(r));
  return Drain(codec, stream, cause);
}

AVCodecContext* NewCodec(const char* name, std::string* cause) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) {
    *cause = std::string("this FFmpeg has no ") + name + " encoder";
    return nullptr;
  }
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) *cause = "out of memory";
  return context;
}

bool OpenCodec(AVCodecContext* codec, AVDictionary** options, AVStream* stream,
               std::string* cause) {
  if (g_encoder.format->oformat->flags & AVFMT_GLOBALHEADER)
    codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Named before the open: a failed open forgets its codec.
  const std::string name = codec->codec->name;
  int r = avcodec_open2(codec, nullptr, options);
  if (r < 0) return Fail(cause, "cannot open the " + name + " encoder: " + ErrorText(r));
  r = avcodec_parameters_from_context(stream->codecpar, codec);
  if (r < 0) return Fail(cause, ErrorText(r));
  return true;
}

// The most slices, up to kMaxFfv1Slices, that this FFV1 encoder takes for
// a picture of this size (it allows only some layouts); 0 when none opens.
// Many small slices keep every thread busy to the end of each picture,
// also when some of them are held up by other work on the machine.
int Ffv1SliceCount(const AVCodecContext& settings) {
  for (int slices = kMaxFfv1Slices; slices >= 1; --slices) {
    AVCodecContext* probe = avcodec_alloc_context3(settings.codec);
    if (!probe) return 0;
    probe->width = settings.width;
    probe->height = settings.height;
    probe->pix_fmt = settings.pix_fmt;
    probe->time_base = settings.time_base;
    probe->level = settings.level;
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "slices", slices, 0);
    const bool opens = avcodec_open2(probe, nullptr, &options) >= 0;
    av_dict_free(&options);
    avcodec_free_context(&probe);
    if (opens) return slices;
  }
  return 0;
}

bool OpenPicture(std::string* cause) {
  const bool lossless = g_encoder.kind == VideoKind::kLossless;
  AVCodecContext* c = NewCodec(lossless ? "ffv1" : "libx264", cause);
  if (!c) return false;
  g_encoder.picture_codec = c;
  c->width = g_encoder.width;
  c->height = g_encoder.height;
  c->time_base = kFramePeriod;
  c->framerate = kFrameRate;
  // Pixels as wide as 4:3 makes them.
  av_reduce(&c->sample_aspect_ratio.num, &c->sample_aspect_ratio.den,
            int64_t{kDisplayAspectWidth} * g_encoder.height,
            int64_t{kDisplayAspectHeight} * g_encoder.width, INT32_MAX);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  AVDictionary* options = nullptr;
  if (lossless) {
    c->pix_fmt = AV_PIX_FMT_0RGB32;  // the 0x00RRGGBB words as they are
    c->gop_size = 1;
    c->level = kFfv1Version;
    c->thread_type = FF_THREAD_SLICE;
    c->thread_count = static_cast<int>(std::min(cores, kMaxFfv1Threads));
    const int slices = Ffv1SliceCount(*c);
    if (slices == 0) {
      av_dict_free(&options);
      return Fail(cause, "cannot open the ffv1 encoder with slices");
    }
    av_dict_set_int(&options, "slices", slices, 0);
    av_dict_set(&options, "coder", kFfv1GolombRiceCoder, 0);
  } else {
    const std::string params =
        std::string(kX264Memory) + ":threads=" + std::to_string(std::min(cores, kMaxX264Threads));
    av_dict_set(&options, "x264-params", params.c_str(), 0);
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->profile = FF_PROFILE_H264_HIGH;
    av_dict_set(&options, "profile", "high", 0);
    av_dict_set(&options, "preset", kX264Preset, 0);
    av_dict_set(&options, "crf", kX264Crf, 0);
  }
  AVStream* s = avformat_new_stream(g_encoder.format, nullptr);
  if (!s) {
    av_dict_free(&options);
    return Fail(cause, "out of memory");
  }
  g_encoder.picture_stream = s;
  s->time_base = kFramePeriod;
  s->avg_frame_rate = kFrameRate;
  s->r_frame_rate = kFrameRate;
  s->sample_aspect_ratio = c->sample_aspect_ratio;
  const bool ok = OpenCodec(c, &options, s, cause);
  av_dict_free(&options);
  if (!ok) return false;
  if (lossless) return PicturePoolOpen(c, cause);

  g_encoder.picture = av_frame_alloc();
  if (!g_encoder.picture) return Fail(cause, "out of memory");
  g_encoder.picture->format = c->pix_fmt;
  g_encoder.picture->width = c->width;
  g_encoder.picture->height = c->height;
  g_encoder.picture->sample_aspect_ratio = c->sample_aspect_ratio;
  if (av_frame_get_buffer(g_encoder.picture, 0) < 0) return Fail(cause, "out of memory");
  if (!lossless) {
    g_encoder.to_yuv =
        sws_getContext(c->width, c->height, AV_PIX_FMT_0RGB32, c->width, c->height,
                       AV_PIX_FMT_YUV420P, SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!g_encoder.to_yuv) return Fail(cause, "cannot set up the colour conversion");
    // Studio range, BT.709 weights, from full-range RGB; each chroma sample
    // taken from one pixel, not blended across a pixel edge.
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(g_encoder.to_yuv, coefficients, 1, coefficients, 0, 0, 1 << 16,
                             1 << 16);
  }
  return true;
}

bool OpenSound(std::string* cause) {
  const bool lossless = g_encoder.kind == VideoKind::kLossless;
  AVCodecContext* c = NewCodec(lossless ? "pcm_s16le" : "aac", cause);
  if (!c) return false;
  g_encoder.sound_codec = c;
  c->sample_rate = VideoSoundRateHz(g_encoder.kind);
  c->sample_fmt = lossless ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
  const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  if (av_channel_layout_copy(&c->ch_layout, &mono) < 0) return Fail(cause, "out of memory");
  c->time_base = {1, c->sample_rate};
  if (!lossless) {
    c->bit_rate = kAacBitRate;
    c->profile = FF_PROFILE_AAC_LOW;
  }
  AVStream* s = avformat_new_stream(g_encoder.format, nullptr);
  if (!s) return Fail(cause, "out of memory");
  g_encoder.sound_stream = s;
  s->time_base = c->time_base;
  if (!OpenCodec(c, nullptr, s, cause)) return false;

  g_encoder.sound_piece = c->frame_size > 0 ? c->frame_size : kPcmPacketSamples;
  g_encoder.sound = av_frame_alloc();
  if (!g_encoder.sound) return Fail(cause, "out of memory");
  g_encoder.sound->format = c->sample_fmt;
  g_encoder.sound->sample_rate = c->sample_rate;
  g_encoder.sound->nb_samples = g_encoder.sound_piece;
  if (av_channel_layout_copy(&g_encoder.sound->ch_layout, &c->ch_layout) < 0 ||
      av_frame_get_buffer(g_encoder.sound, 0) < 0)
    return Fail(cause, "out of memory");
  return true;
}

// One sound frame of `count` samples from `in`.
bool EncodeSound(const int16_t* in, int count, std::string* cause) {
  AVFrame* f = g_encoder.sound;
  if (av_frame_make_writable(f) < 0) return Fail(cause, "out of memory");
  f->nb_samples = count;
  if (g_encoder.kind == VideoKind::kLossless) {
    std::memcpy(f->data[0], in, static_cast<size_t>(count) * sizeof *in);
  } else {
    float* out = reinterpret_cast<float*>(f->data[0]);
    for (int i = 0; i < count; ++i) out[i] = static_cast<float>(in[i]) / 32768.0f;
  }
  f->pts = g_encoder.samples;
  g_encoder.samples += count;
  return Encode(g_encoder.sound_codec, g_encoder.sound_stream, f, cause);
}

// The pool's next packet into the file: 1 when written, 0 when none is
// ready (or pending), -1 on a failure (*cause).
int WriteNextPooled(bool wait, std::string* cause) {
  const int r = PicturePoolCollect(g_encoder.packet, wait);
  if (r == 0) return 0;
  if (r < 0) {
    Fail(cause, "the encoder failed: " + ErrorText(r));
    return -1;
  }
  AVPacket* p = g_encoder.packet;
  av_packet_rescale_ts(p, g_encoder.picture_codec->time_base, g_encoder.picture_stream->time_base);
  p->stream_index = g_encoder.picture_stream->index;
  const int w = av_interleaved_write_frame(g_encoder.format, p);
  if (w < 0) {
    Fail(cause, ErrorText(w));
    return -1;
  }
  return 1;
}

// Every packet that is ready; with `wait`, every one still to come.
bool WritePooledPictures(bool wait, std::string* cause) {
  int r;
  while ((r = WriteNextPooled(wait, cause)) > 0) {
  }
  return r == 0;
}

bool AddPooledPicture(const uint32_t* rgb, bool repeat, std::string* cause) {
  // The oldest picture out first when every slot is taken.
  while (PicturePoolFull())
    if (WriteNextPooled(true, cause) < 0) return false;
  if (!PicturePoolSubmit(rgb, repeat)) return Fail(cause, "out of memory");
  ++g_encoder.pictures;
  return WritePooledPictures(false, cause);
}

void Abandon();

bool Open(const VideoEncoderSetup& setup, std::string* cause) {
  Abandon();
  // The libraries' own chatter stays off stderr: every failure is told in
  // the writer's one line.
  av_log_set_level(AV_LOG_QUIET);
  // x264 asks for its frame buffers in huge pages, which round each one up
  // to 2 MB resident; ordinary pages keep only what is used.
  if (setup.kind == VideoKind::kH264) ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
  g_encoder.kind = setup.kind;
  g_encoder.width = setup.width_pixels;
  g_encoder.height = setup.height_pixels;
  const char* container = setup.kind == VideoKind::kLossless ? "avi" : "mp4";
  int r = avformat_alloc_output_context2(&g_encoder.format, nullptr, container, setup.path.c_str());
  if (r < 0 || !g_encoder.format) {
    Abandon();
    return Fail(cause, std::string("this FFmpeg cannot write ") + container + " files");
  }
  bool ok = OpenPicture(cause) && OpenSound(cause);
  if (ok) {
    g_encoder.packet = av_packet_alloc();
    if (!g_encoder.packet) ok = Fail(cause, "out of memory");
  }

  if (ok) {
    r = avio_open(&g_encoder.format->pb, setup.path.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) ok = Fail(cause, ErrorText(r));
  }
  if (ok) {
    AVDictionary* options = nullptr;
    if (setup.kind == VideoKind::kH264) av_dict_set(&options, "movflags", "+faststart", 0);
    r = avformat_write_header(g_encoder.format, &options);
    av_dict_free(&options);
    if (r < 0) ok = Fail(cause, ErrorText(r));
  }
  if (!ok) {
    Abandon();
    return false;
  }
  return true;
}

bool AddPicture(const uint32_t* rgb, bool repeat, std::string* cause) {
  repeat = repeat && g_encoder.pictures > 0;
  if (g_encoder.kind == VideoKind::kLossless) return AddPooledPicture(rgb, repeat, cause);
  // x264 copies what it is handed, so the frame still holds the last
  // picture: one shown again needs no second conversion.
  AVFrame* f = g_encoder.picture;
  if (av_frame_make_writable(f) < 0) return Fail(cause, "out of memory");
  if (!repeat) {
    const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(rgb)};
    const int strides[1] = {static_cast<int>(static_cast<size_t>(g_encoder.width) * sizeof *rgb)};
    sws_scale(g_encoder.to_yuv, planes, strides, 0, g_encoder.height, f->data, f->linesize);
  }
  f->pts = g_encoder.pictures++;
  return Encode(g_encoder.picture_codec, g_encoder.picture_stream, f, cause);
}

bool AddSound(const int16_t* samples, size_t count, std::string* cause) {
  const size_t piece = static_cast<size_t>(g_encoder.sound_piece);
  std::vector<int16_t>& pending = g_encoder.pending;
  while (count > 0) {
    if (pending.empty() && count >= piece) {
      if (!EncodeSound(samples, static_cast<int>(piece), cause)) return false;
      samples += piece;
      count -= piece;
      continue;
    }
    const size_t take = std::min(count, piece - pending.size());
    pending.insert(pending.end(), samples, samples + take);
    samples += take;
    count -= take;
    if (pending.size() == piece) {
      if (!EncodeSound(pending.data(), static_cast<int>(piece), cause)) return false;
      pending.clear();
    }
  }
  return true;
}

bool Finish(std::string* cause) {
  bool ok = true;
  if (!g_encoder.pending.empty()) {
    ok = EncodeSound(g_encoder.pending.data(), static_cast<int>(g_encoder.pending.size()), cause);
    g_encoder.pending.clear();
  }
  ok = ok &&
       (g_encoder.kind == VideoKind::kLossless
            ? WritePooledPictures(true, cause)
            : Encode(g_encoder.picture_codec, g_encoder.picture_stream, nullptr, cause)) &&
       Encode(g_encoder.sound_codec, g_encoder.sound_stream, nullptr, cause);
  if (ok) {
    const int r = av_write_trailer(g_encoder.format);
    if (r < 0) ok = Fail(cause, ErrorText(r));
  }
  if (ok) {
    const int r = avio_closep(&g_encoder.format->pb);
    if (r < 0) ok = Fail(cause, ErrorText(r));
  }
  Abandon();
  return ok;
}

void Abandon() {
  PicturePoolClose();  // its thread uses the picture codec
  if (g_encoder.format && g_encoder.format->pb) avio_closep(&g_encoder.format->pb);
  avformat_free_context(g_encoder.format);
  avcodec_free_context(&g_encoder.picture_codec);
  avcodec_free_context(&g_encoder.sound_codec);
  av_frame_free(&g_encoder.picture);
  av_frame_free(&g_encoder.sound);
  av_packet_free(&g_encoder.packet);
  sws_freeContext(g_encoder.to_yuv);
  g_encoder = Encoder{};
}

constexpr VideoEncoderOps kOps = {
    kVideoEncoderOpsVersion, Open, AddPicture, AddSound, Finish, Abandon};

}  // namespace
}  // namespace host

extern "C" __attribute__((visibility("default"))) const host::VideoEncoderOps*
IntroVideoEncoderOps() {
  return &host::kOps;
}
