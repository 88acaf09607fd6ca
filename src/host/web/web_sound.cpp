// SPDX-License-Identifier: GPL-2.0-or-later
// The music on the page's thread: at a wait for a retrace, the register
// writes the emulation queued go to the page's sound output with how far
// they cover the music (a little ahead of the emulated clock); the output's
// own instance of the chip renders them as it plays (page_synth.cpp). A
// message wakes the audio thread and costs the page's thread more than its
// writes: a retrace without writes sends none, unless the output is held
// or has heard nothing for a while (the fill it reports steers the lead).
#include "host/web/web_sound.h"

#include <algorithm>

#include "host/live/clock/live_clock.h"
#include "host/output/program_name.h"
#include "host/sound/resampler.h"
#include "host/sound/sample_time.h"
#include "host/web/page_calls.h"
#include "host/web/page_synth.h"

namespace host {
namespace {

// The output's fill is held near the prebuffer by moving how far ahead of
// the emulated clock the music is rendered, a little at a time (the music
// moves against the picture by as much; the waveform stays whole). This
// follows the audio device's own crystal, and takes back what a stall of
// the audio thread has piled up.
constexpr double kLevelToleranceMs = 1.5;
constexpr double kLevelGain = 0.25;
constexpr pc::EmuTime kLeadStep_ps = pc::kPsPerSecond / 500;  // 2 ms
constexpr pc::EmuTime kFirstLead_ps = pc::kPsPerSecond * 3 / 100;
constexpr pc::EmuTime kLargestLead_ps = pc::kPsPerSecond * 6 / 100;
constexpr pc::EmuTime kSmallestLead_ps = pc::kPsPerSecond / 1000;
// The synthesizer runs ahead of the samples asked for by up to a chunk and
// the resampler's half width (1.3 + 0.7 ms): the output may play up to that
// much short of the first sample a coming write can fall due at.
constexpr pc::EmuTime kChipReadAhead_ps = pc::kPsPerSecond / 500;

constexpr pc::EmuTime kQuietPost_ps = pc::kPsPerSecond / 4;

constexpr int kPageFiguresBytes = 1024;

struct WebSoundState {
  OplWriteQueue* queue = nullptr;
  int rate_hz = 0;
  int64_t device_samples = 0;  // covered so far
  int64_t posts = 0;
  pc::EmuTime last_post = 0;
  bool playing = false;  // opened and not yet closed
  bool held = false;
  pc::EmuTime lead_ps = 0;
  // How far the emulation was ahead of the wall clock at each post: a
  // write's sample waits in the output that much less than the fill says.
  double ahead_ms_sum = 0;
  pc::EmuTime largest_lead_ps = 0;
  pc::EmuTime smallest_lead_ps = 0;
  TimedOplWrite writes[kPageSynthWrites];
};
WebSoundState g_sound;

// The page's sound output (index.html's `audio`).
PAGE_CALL(page_audio_open) int page_audio_open(int prebuffer_ms, bool dac);  // the rate; 0: none
// `writes`, and the `samples` more they cover; the lead from now on.
PAGE_CALL(page_audio_post)
void page_audio_post(const TimedOplWrite* writes, int count, int samples, double lead_ps);
PAGE_CALL(page_audio_level_ms) double page_audio_level_ms();
PAGE_CALL(page_audio_start) void page_audio_start();
PAGE_CALL(page_audio_hold) void page_audio_hold();
PAGE_CALL(page_audio_stop) void page_audio_stop();
// The output's own figures as lines, cut to `capacity` bytes; the length.
PAGE_CALL(page_audio_figures) int page_audio_figures(double ahead_ms, char* out, int capacity);

}  // namespace

bool WebSoundOpen(OplWriteQueue* queue, ChipOutput output) {
  const int rate_hz = page_audio_open(kWebPrebufferMs, output == ChipOutput::kDac);
  if (rate_hz <= 0) {
    Say("no sound (the browser offers no Web Audio)");
    return false;
  }
  if (!ResamplerServes(rate_hz)) {
    std::fprintf(stderr, "%s: no sound (output rate %d Hz)\n", ProgramName(), rate_hz);
    page_audio_stop();
    return false;
  }
  g_sound.queue = queue;
  g_sound.rate_hz = rate_hz;
  g_sound.device_samples = 0;
  g_sound.last_post = 0;
  g_sound.held = false;
  g_sound.lead_ps = g_sound.largest_lead_ps = g_sound.smallest_lead_ps = kFirstLead_ps;
  g_sound.playing = true;
  return true;
}

void WebSoundStart() {
  if (g_sound.playing) page_audio_start();
}

// A quarter of the fill's distance from the prebuffer at each report of
// the output's (about ten a second), at most kLeadStep_ps.
void SteerLevel() {
  const double level_ms = page_audio_level_ms();
  if (level_ms < 0) return;
  const double off_ms = level_ms - kWebPrebufferMs;
  if (off_ms > -kLevelToleranceMs && off_ms < kLevelToleranceMs) return;
  const auto step = static_cast<pc::EmuTime>(off_ms * kLevelGain * 1e9);
  pc::EmuTime& lead = g_sound.lead_ps;
  lead = std::clamp(lead - std::clamp(step, -kLeadStep_ps, kLeadStep_ps), kSmallestLead_ps,
                    kLargestLead_ps);
  g_sound.largest_lead_ps = std::max(g_sound.largest_lead_ps, lead);
  g_sound.smallest_lead_ps = std::min(g_sound.smallest_lead_ps, lead);
}

void WebSoundRenderUntil(pc::EmuTime until) {
  if (!g_sound.playing) return;
  SteerLevel();
  if (!OplQueuePeek(*g_sound.queue, &g_sound.writes[0]) && !g_sound.held &&
      until - g_sound.last_post < kQuietPost_ps)
    return;
  g_sound.held = false;
  g_sound.last_post = until;
  // Every write of emulated time `until` or later falls due after `end`.
  const int64_t end =
      std::max(g_sound.device_samples,
               SampleAtTime(until + g_sound.lead_ps - kChipReadAhead_ps, g_sound.rate_hz));
  g_sound.ahead_ms_sum += static_cast<double>(until - LiveWallNow()) * 1e-9;
  int count = 0;
  do {
    for (count = 0;
         count < kPageSynthWrites && OplQueuePeek(*g_sound.queue, &g_sound.writes[count]); ++count)
      OplQueueDrop(*g_sound.queue);
    // The samples go with the last of the writes.
    const bool last = count < kPageSynthWrites;
    page_audio_post(g_sound.writes, count,
                    last ? static_cast<int>(end - g_sound.device_samples) : 0,
                    static_cast<double>(g_sound.lead_ps));
    ++g_sound.posts;
  } while (count == kPageSynthWrites);
  g_sound.device_samples = end;
}

void WebSoundHold() {
  if (!g_sound.playing) return;
  g_sound.held = true;
  page_audio_hold();
}

void WebSoundClose() {
  if (!g_sound.playing) return;
  g_sound.playing = false;
  page_audio_stop();
}

void WebSoundWriteFigures(std::FILE* f) {
  std::fprintf(f, "audio_open\t%d\naudio_rate_hz\t%d\naudio_posts\t%lld\n", g_sound.rate_hz ? 1 : 0,
               g_sound.rate_hz, static_cast<long long>(g_sound.posts));
  std::fprintf(f, "audio_lead_ms_range\t%.2f-%.2f\n",
               static_cast<double>(g_sound.smallest_lead_ps) * 1e-9,
               static_cast<double>(g_sound.largest_lead_ps) * 1e-9);
  if (g_sound.queue)
    std::fprintf(f, "opl_dropped_writes\t%lld\n",
                 static_cast<long long>(g_sound.queue->dropped.load()));
  char page[kPageFiguresBytes];
  const int n = page_audio_figures(g_sound.posts ? g_sound.ahead_ms_sum / g_sound.posts : 0.0, page,
                                   sizeof page);
  std::fwrite(page, 1, static_cast<size_t>(n), f);
}

}  // namespace host
