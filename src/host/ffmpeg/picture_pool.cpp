// SPDX-License-Identifier: GPL-2.0-or-later
// One encoding thread over a ring of slots.
#include "host/ffmpeg/picture_pool.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace host {
namespace {

// Pictures the program may run ahead of the encoder: enough to ride out
// the unevenness of both, each slot one picture.
constexpr size_t kSlots = 4;

struct Slot {
  AVFrame* picture = nullptr;  // filled by the submitting thread
  bool repeat = false;
  bool done = false;
  int result = 0;  // the encoder's error, if any
  int64_t number = 0;
  AVPacket* packet = nullptr;
};

struct Pool {
  bool open = false;
  AVCodecContext* codec = nullptr;  // the caller's
  std::thread thread;
  std::vector<Slot> slots;
  // Pictures numbered from 0: submitted < `submitted`, taken by the thread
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

int Encode(Slot& s) {
  s.picture->pts = s.number;
  const int r = avcodec_send_frame(g_pool.codec, s.picture);
  if (r < 0) return r;
  return avcodec_receive_packet(g_pool.codec, s.packet);
}

void Work() {
  std::unique_lock<std::mutex> lock(g_pool.mutex);
  for (;;) {
    g_pool.work.wait(lock, [] { return g_pool.stopping || g_pool.taken < g_pool.submitted; });
    if (g_pool.taken >= g_pool.submitted) return;  // stopping, nothing left
    Slot& s = SlotOf(g_pool.taken++);
    if (!s.repeat) {
      lock.unlock();
      const int result = Encode(s);
      lock.lock();
      s.result = result;
    }
    s.done = true;
    g_pool.finished.notify_all();
  }
}

}  // namespace

bool PicturePoolOpen(AVCodecContext* codec, std::string* cause) {
  PicturePoolClose();
  g_pool.open = true;
  g_pool.codec = codec;
  g_pool.slots.resize(kSlots);
  bool ok = (g_pool.last = av_packet_alloc()) != nullptr;
  for (Slot& s : g_pool.slots) {
    ok = ok && (s.packet = av_packet_alloc()) != nullptr && (s.picture = av_frame_alloc());
    if (!ok) break;
    s.picture->format = codec->pix_fmt;
    s.picture->width = codec->width;
    s.picture->height = codec->height;
    ok = av_frame_get_buffer(s.picture, 0) >= 0;
  }
  if (!ok) {
    *cause = "out of memory";
    PicturePoolClose();
    return false;
  }
  g_pool.thread = std::thread(Work);
  return true;
}

bool PicturePoolFull() {
  return g_pool.submitted - g_pool.collected >= static_cast<int64_t>(g_pool.slots.size());
}

bool PicturePoolPending() {
  return g_pool.submitted > g_pool.collected;
}

bool PicturePoolSubmit(const uint32_t* rgb, bool repeat) {
  Slot& s = SlotOf(g_pool.submitted);  // collected already: the thread is done with it
  if (!repeat) {
    // The encoder may still hold the picture it coded last.
    AVFrame* f = s.picture;
    if (av_frame_make_writable(f) < 0) return false;
    const size_t row_bytes = static_cast<size_t>(f->width) * sizeof(uint32_t);
    for (int y = 0; y < f->height; ++y)
      std::memcpy(f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0],
                  rgb + static_cast<size_t>(y) * static_cast<size_t>(f->width), row_bytes);
  }
  std::lock_guard<std::mutex> lock(g_pool.mutex);
  s.repeat = repeat;
  s.done = false;
  s.result = 0;
  s.number = g_pool.submitted++;
  g_pool.work.notify_one();
  return true;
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
  if (g_pool.thread.joinable()) g_pool.thread.join();
  for (Slot& s : g_pool.slots) {
    av_packet_free(&s.packet);
    av_frame_free(&s.picture);
  }
  av_packet_free(&g_pool.last);
  g_pool.slots.clear();
  g_pool.codec = nullptr;
  g_pool.submitted = g_pool.taken = g_pool.collected = 0;
  g_pool.stopping = false;
  g_pool.open = false;
}

}  // namespace host
