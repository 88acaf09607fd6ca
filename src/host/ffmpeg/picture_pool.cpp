// Worker threads, each with its own FFV1 encoder, over a ring of slots.
#include "host/ffmpeg/picture_pool.h"

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace host {
namespace {

constexpr int kSlotsPerWorker = 2;

struct Slot {
  std::vector<uint32_t> rgb;
  bool repeat = false;
  bool done = false;
  int result = 0;  // the encoder's error, if any
  int64_t number = 0;
  AVPacket* packet = nullptr;
};

struct Worker {
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  std::thread thread;
};

struct Pool {
  bool open = false;
  int width = 0, height = 0;
  std::vector<Slot> slots;
  std::vector<std::unique_ptr<Worker>> workers;
  // Pictures numbered from 0: submitted < `submitted`, taken by a worker
  // < `taken`, handed back < `collected`.
  int64_t submitted = 0, taken = 0, collected = 0;
  bool stopping = false;
  std::mutex mutex;
  std::condition_variable work, finished;
  AVPacket* last = nullptr;  // the last packet collected, for repeats
};
Pool g_pool;

Slot& SlotOf(int64_t number) {
  return g_pool.slots[static_cast<size_t>(number % static_cast<int64_t>(g_pool.slots.size()))];
}

int Encode(Worker& w, Slot& s) {
  AVFrame* f = w.frame;
  int r = av_frame_make_writable(f);
  if (r < 0) return r;
  const size_t row_bytes = static_cast<size_t>(g_pool.width) * sizeof(uint32_t);
  for (int y = 0; y < g_pool.height; ++y)
    std::memcpy(f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0],
                s.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(g_pool.width),
                row_bytes);
  f->pts = s.number;
  r = avcodec_send_frame(w.codec, f);
  if (r < 0) return r;
  return avcodec_receive_packet(w.codec, s.packet);
}

void Work(Worker* w) {
  std::unique_lock<std::mutex> lock(g_pool.mutex);
  for (;;) {
    g_pool.work.wait(lock, [] { return g_pool.stopping || g_pool.taken < g_pool.submitted; });
    if (g_pool.taken >= g_pool.submitted) return;  // stopping, nothing left
    Slot& s = SlotOf(g_pool.taken++);
    if (!s.repeat) {
      lock.unlock();
      const int result = Encode(*w, s);
      lock.lock();
      s.result = result;
    }
    s.done = true;
    g_pool.finished.notify_all();
  }
}

void FreeWorker(Worker& w) {
  avcodec_free_context(&w.codec);
  av_frame_free(&w.frame);
}

}  // namespace

bool PicturePoolOpen(const AVCodecContext& settings, int workers, std::string* cause) {
  PicturePoolClose();
  g_pool.width = settings.width;
  g_pool.height = settings.height;
  if (workers < 1) workers = 1;
  g_pool.slots.resize(static_cast<size_t>(workers * kSlotsPerWorker));
  const size_t pixels = static_cast<size_t>(settings.width) * static_cast<size_t>(settings.height);
  bool ok = (g_pool.last = av_packet_alloc()) != nullptr;
  for (Slot& s : g_pool.slots) {
    s.rgb.assign(pixels, 0);
    ok = ok && (s.packet = av_packet_alloc()) != nullptr;
  }
  if (!ok) *cause = "out of memory";
  for (int i = 0; ok && i < workers; ++i) {
    auto w = std::make_unique<Worker>();
    w->codec = avcodec_alloc_context3(settings.codec);
    w->frame = av_frame_alloc();
    if (!w->codec || !w->frame) {
      *cause = "out of memory";
      FreeWorker(*w);
      ok = false;
      break;
    }
    AVCodecContext* c = w->codec;
    c->width = settings.width;
    c->height = settings.height;
    c->pix_fmt = settings.pix_fmt;
    c->time_base = settings.time_base;
    c->framerate = settings.framerate;
    c->sample_aspect_ratio = settings.sample_aspect_ratio;
    c->gop_size = settings.gop_size;
    c->level = settings.level;
    c->thread_count = 1;
    int r = avcodec_open2(c, nullptr, nullptr);
    if (r >= 0) {
      w->frame->format = c->pix_fmt;
      w->frame->width = c->width;
      w->frame->height = c->height;
      r = av_frame_get_buffer(w->frame, 0);
    }
    if (r < 0) {
      char text[AV_ERROR_MAX_STRING_SIZE] = {};
      av_strerror(r, text, sizeof text);
      *cause = std::string("cannot open the ffv1 encoder: ") + text;
      FreeWorker(*w);
      ok = false;
      break;
    }
    g_pool.workers.push_back(std::move(w));
  }
  g_pool.open = true;
  if (!ok) {
    PicturePoolClose();
    return false;
  }
  for (auto& w : g_pool.workers) w->thread = std::thread(Work, w.get());
  return true;
}

bool PicturePoolFull() {
  return g_pool.submitted - g_pool.collected >= static_cast<int64_t>(g_pool.slots.size());
}

bool PicturePoolPending() {
  return g_pool.submitted > g_pool.collected;
}

void PicturePoolSubmit(const uint32_t* rgb, bool repeat) {
  Slot& s = SlotOf(g_pool.submitted);  // collected already: no worker touches it
  if (!repeat) std::memcpy(s.rgb.data(), rgb, s.rgb.size() * sizeof *rgb);
  std::lock_guard<std::mutex> lock(g_pool.mutex);
  s.repeat = repeat;
  s.done = false;
  s.result = 0;
  s.number = g_pool.submitted++;
  g_pool.work.notify_one();
}

int PicturePoolCollect(AVPacket* packet, bool wait) {
  if (!PicturePoolPending()) return 0;
  Slot& s = SlotOf(g_pool.collected);
  {
    std::unique_lock<std::mutex> lock(g_pool.mutex);
    if (!s.done && !wait) return 0;
    g_pool.finished.wait(lock, [&] { return s.done; });
  }
  ++g_pool.collected;
  if (s.result < 0) return s.result;
  if (!s.repeat) {
    av_packet_unref(g_pool.last);
    av_packet_move_ref(g_pool.last, s.packet);
  }
  const int r = av_packet_ref(packet, g_pool.last);
  if (r < 0) return r;
  packet->pts = packet->dts = s.number;
  packet->duration = 1;
  return 1;
}

void PicturePoolClose() {
  if (!g_pool.open) return;
  {
    std::lock_guard<std::mutex> lock(g_pool.mutex);
    g_pool.stopping = true;
    g_pool.work.notify_all();
  }
  for (auto& w : g_pool.workers) {
    if (w->thread.joinable()) w->thread.join();
    FreeWorker(*w);
  }
  for (Slot& s : g_pool.slots) av_packet_free(&s.packet);
  av_packet_free(&g_pool.last);
  g_pool.workers.clear();
  g_pool.slots.clear();
  g_pool.submitted = g_pool.taken = g_pool.collected = 0;
  g_pool.stopping = false;
  g_pool.open = false;
}

}  // namespace host
