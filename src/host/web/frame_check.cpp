// SPDX-License-Identifier: GPL-2.0-or-later
// Frame hashes: FNV-1a over the shown memory (display memory in mode 13h,
// text memory in text mode) and then the DAC, one line per frame; and the
// music's line: the size and hash of the WAV file the native capture writes
// (its header and samples), made here in memory.
#include "host/web/frame_check.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/capture/wav_header.h"
#include "host/live/clock/live_clock.h"
#include "host/run/esc_schedule.h"
#include "host/run/run_end.h"
#include "host/sound/opl_timeline.h"
#include "host/sound/sample_time.h"
#include "host/web/page_calls.h"
#include "host/web/web_pacing.h"
#include "intro/intro.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace host {
namespace {

constexpr uint64_t kFnvOffset = 14'695'981'039'346'656'037u;
constexpr uint64_t kFnvPrime = 1'099'511'628'211u;
constexpr double kYieldEverySeconds = 0.05;  // keeps the page responsive
constexpr size_t kRenderChunkSamples = 4096;
// The pause button's going on ends a wait at once (page_wait): a net.
constexpr int kPausedPollMs = 1000;

struct FrameCheckState {
  std::string lines;
  int64_t frames = 0;
  double last_yield_s = 0;
  OplTimeline chip;
  std::vector<int16_t> music;
};
FrameCheckState g_check;

PAGE_CALL(page_frame_check) void page_frame_check(const char* lines, int length);

uint64_t Fnv1a(const uint8_t* bytes, size_t count, uint64_t hash) {
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
  return hash;
}

void HashFrame(const pc::FrameView& f) {
  const bool graphics = f.mode == pc::kModeGraphics13h;
  uint64_t hash = graphics ? Fnv1a(f.display, pc::kDisplayBytes, kFnvOffset)
                           : Fnv1a(f.text, pc::kTextBytes, kFnvOffset);
  hash = Fnv1a(f.dac, pc::kDacBytes, hash);
  char line[96];
  std::snprintf(line, sizeof line, "%lld\t%.3f\t%d\t%016llx\n",
                static_cast<long long>(g_check.frames++), static_cast<double>(f.time) / 1e9,
                graphics ? 13 : 3, static_cast<unsigned long long>(hash));
  g_check.lines += line;
}

// At each retrace: the page gets its turn now and then, and the run holds
// while the page's pause button has paused it. Waiting here, in the clock's
// hold, and not in the frame sink, keeps the sink (and every call of its
// kind) out of what Asyncify must be able to put aside.
void YieldNowAndThen(pc::EmuTime) {
  while (LiveClockPaused()) WebYield(kPausedPollMs);
  const double now = MonotonicSeconds();
  if (now - g_check.last_yield_s > kYieldEverySeconds) {
    g_check.last_yield_s = now;
    WebYield(0);
  }
}

// Grown by resize and filled by a copy: the page's smallest way (a range
// insert brings the vector's whole general insertion along).
void RenderMusicTo(pc::EmuTime time) {
  const int64_t until = SampleAtTime(time, opl::kOplRateHz);
  int16_t chunk[kRenderChunkSamples];
  std::vector<int16_t>& music = g_check.music;
  while (size_t n = OplTimelineRender(g_check.chip, until, chunk, kRenderChunkSamples)) {
    const size_t had = music.size();
    music.resize(had + n);
    std::copy_n(chunk, n, music.data() + had);
  }
}

void OnOplWrite(void*, pc::EmuTime time, uint8_t reg, uint8_t value) {
  RenderMusicTo(time);
  OplTimelineWrite(g_check.chip, reg, value);
}

std::string MusicLine() {
  const auto data_bytes = static_cast<uint32_t>(g_check.music.size() * 2);
  uint8_t h[kWavHeaderBytes];
  MakeWavHeader(data_bytes, h);
  uint64_t hash = Fnv1a(h, sizeof h, kFnvOffset);
  for (int16_t s : g_check.music) {
    const uint8_t le[2] = {static_cast<uint8_t>(s), static_cast<uint8_t>(s >> 8)};
    hash = Fnv1a(le, 2, hash);
  }
  char line[96];
  std::snprintf(line, sizeof line, "music.wav\t%zu\t%016llx\n", sizeof h + data_bytes,
                static_cast<unsigned long long>(hash));
  return line;
}

}  // namespace

void RunFrameCheck(const Options& options) {
  pc::DetachHost();
  pc::SetPace(pc::Pace::kFrame);
  pc::ResetMachine();
  pc::SetFrameSink(HashFrame);
  pc::SetPacer(YieldNowAndThen);
  OplTimelineReset(g_check.chip, options.chip_output);
  if (!pc::AddOplListener(OnOplWrite, nullptr)) pc::Terminate(kHostFailureExitCode);
  Options check = options;
  check.pace = pc::Pace::kFrame;
  ScheduleEsc(check, /*unattended=*/true);
  g_check.last_yield_s = MonotonicSeconds();

  intro::IntroMain();
  RenderMusicTo(pc::Now());
  g_check.lines += MusicLine();
  page_frame_check(g_check.lines.data(), static_cast<int>(g_check.lines.size()));
  pc::Terminate(0);
}

}  // namespace host
