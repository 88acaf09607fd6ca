// The music on the page's thread: a LiveSound over the write queue, rendered
// ahead by the sound's latency and posted to the page's audio output.
#include "host/web/web_sound.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace host {
namespace {

// Rendered and posted in blocks of at most this much.
constexpr int kBlockMs = 50;

struct WebSoundState {
  std::unique_ptr<LiveSound> sound;
  OplWriteQueue* queue = nullptr;
  int rate_hz = 0;
  int64_t device_samples = 0;  // rendered and posted so far
  int64_t posts = 0;
  std::vector<int16_t> block;
};
WebSoundState g_sound;

// clang-format off
EM_JS(int, page_audio_open, (int prebuffer_ms), {
  return Module.introAudio ? Module.introAudio.open(prebuffer_ms) : 0;
});
EM_JS(void, page_audio_post, (const int16_t* samples, int count), {
  Module.introAudio.post(HEAP16.slice(samples >> 1, (samples >> 1) + count));
});
EM_JS(void, page_audio_start, (), { Module.introAudio.start(); });
EM_JS(void, page_audio_pause, (bool paused), { Module.introAudio.pause(paused); });
EM_JS(void, page_audio_stop, (), { Module.introAudio.stop(); });
EM_JS(char*, page_audio_figures, (), {
  const text = Module.introAudio ? Module.introAudio.figures() : "";
  const bytes = lengthBytesUTF8(text) + 1;
  const out = _malloc(bytes);
  stringToUTF8(text, out, bytes);
  return out;
});
// clang-format on

}  // namespace

bool WebSoundOpen(OplWriteQueue* queue) {
  const int rate_hz = page_audio_open(kWebPrebufferMs);
  if (rate_hz <= 0) {
    std::fputs("intro: no sound (the browser offers no Web Audio)\n", stderr);
    return false;
  }
  g_sound.sound = std::make_unique<LiveSound>();
  if (!LiveSoundInit(*g_sound.sound, rate_hz, kLiveSoundLatency_ps)) {
    std::fprintf(stderr, "intro: no sound (output rate %d Hz)\n", rate_hz);
    g_sound.sound.reset();
    return false;
  }
  g_sound.queue = queue;
  g_sound.rate_hz = rate_hz;
  g_sound.device_samples = 0;
  g_sound.block.resize(static_cast<size_t>(rate_hz * kBlockMs / 1000));
  return true;
}

void WebSoundStart() {
  if (g_sound.sound) page_audio_start();
}

void WebSoundRenderUntil(pc::EmuTime until) {
  if (!g_sound.sound) return;
  const __int128 end =
      static_cast<__int128>(until + kLiveSoundLatency_ps) * g_sound.rate_hz / pc::kPsPerSecond;
  g_sound.sound->buffer_wall = until;
  while (g_sound.device_samples < static_cast<int64_t>(end)) {
    const auto count = static_cast<size_t>(std::min<int64_t>(
        static_cast<int64_t>(end) - g_sound.device_samples, g_sound.block.size()));
    LiveSoundRender(*g_sound.sound, *g_sound.queue, g_sound.block.data(), count);
    page_audio_post(g_sound.block.data(), static_cast<int>(count));
    g_sound.device_samples += static_cast<int64_t>(count);
    ++g_sound.posts;
  }
}

void WebSoundPause(bool paused) {
  if (g_sound.sound) page_audio_pause(paused);
}

void WebSoundClose() {
  if (!g_sound.sound) return;
  page_audio_stop();
  g_sound.sound.reset();
}

void WebSoundWriteFigures(std::FILE* f) {
  std::fprintf(f, "audio_open\t%d\naudio_rate_hz\t%d\naudio_posts\t%lld\n", g_sound.rate_hz ? 1 : 0,
               g_sound.rate_hz, static_cast<long long>(g_sound.posts));
  if (g_sound.queue)
    std::fprintf(f, "opl_dropped_writes\t%lld\n",
                 static_cast<long long>(g_sound.queue->dropped.load()));
  char* page = page_audio_figures();
  std::fputs(page, f);
  std::free(page);
}

}  // namespace host
