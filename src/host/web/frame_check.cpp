// Frame hashes: FNV-1a over the shown memory (display memory in mode 13h,
// text memory in text mode) and then the DAC, one line per frame.
#include "host/web/frame_check.h"

#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/live/live_clock.h"
#include "host/run/run_end.h"
#include "host/run/taps.h"
#include "host/web/web_pacing.h"
#include "intro/intro.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace host {
namespace {

constexpr uint64_t kFnvOffset = 14'695'981'039'346'656'037u;
constexpr uint64_t kFnvPrime = 1'099'511'628'211u;
constexpr char kMusicPath[] = "/tmp/frame-check-music.wav";
constexpr double kYieldEverySeconds = 0.05;  // keeps the page responsive

struct FrameCheckState {
  std::string lines;
  int64_t frames = 0;
  double last_yield_s = 0;
};
FrameCheckState g_check;

// clang-format off
EM_JS(void, page_frame_check, (const char* lines), {
  Module.onFrameCheck(UTF8ToString(lines));
});
// clang-format on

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
  const double now = MonotonicSeconds();
  if (now - g_check.last_yield_s > kYieldEverySeconds) {
    g_check.last_yield_s = now;
    WebYield(0);
  }
}

std::string MusicLine() {
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(kMusicPath, "rb")) {
    uint8_t chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
      bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
  }
  char line[96];
  std::snprintf(line, sizeof line, "music.wav\t%zu\t%016llx\n", bytes.size(),
                static_cast<unsigned long long>(Fnv1a(bytes.data(), bytes.size(), kFnvOffset)));
  return line;
}

}  // namespace

void RunFrameCheck(const Options& options) {
  pc::DetachHost();
  pc::SetPace(pc::Pace::kFrame);
  pc::ResetMachine();
  pc::SetFrameSink(HashFrame);
  std::remove(kMusicPath);
  CaptureOptions capture;
  capture.wav_path = kMusicPath;
  if (!StartCapture(capture)) pc::Terminate(kHostFailureExitCode);
  Options check = options;
  check.pace = pc::Pace::kFrame;
  ScheduleEsc(check, /*unattended=*/true);
  g_check.last_yield_s = MonotonicSeconds();

  intro::IntroMain();
  if (!FinishCapture()) pc::Terminate(kHostFailureExitCode);  // said on stderr
  g_check.lines += MusicLine();
  std::remove(kMusicPath);
  page_frame_check(g_check.lines.c_str());
  pc::Terminate(0);
}

}  // namespace host
