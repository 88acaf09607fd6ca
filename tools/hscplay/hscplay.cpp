// hscplay: plays an HSC-Tracker module through the music kit for a number of
// emulated seconds and records the card's writes (WAV, opl-log, VGM, DRO).
//
//   hscplay MODULE.hsc [--seconds N] [--wav OUT.wav] [--opl-log OUT.txt]
//                      [--vgm OUT.vgm] [--dro OUT.dro]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/core/capture.h"
#include "hsc/hsc_player.h"
#include "music/music.h"
#include "pc/clock.h"
#include "pc/machine.h"

namespace {

// Parses the command line, loads the module into memory and plays it on the emulated machine while
// a capture records the card's writes. No real time is waited for: one AdvanceTo call runs the
// emulated clock to the requested second. Bad arguments exit with 2, and a failed load or capture
// start with 1.
constexpr double kDefaultSeconds = 60.0;
constexpr double kMaxSeconds = 3600.0;
constexpr size_t kMaxModuleBytes = 1 << 20;

int Usage() {
  std::fprintf(stderr,
               "usage: hscplay MODULE.hsc [--seconds N] [--wav OUT.wav] [--opl-log OUT.txt]\n"
               "               [--vgm OUT.vgm] [--dro OUT.dro]\n");
  return 2;
}

// The whole file in a buffer of exactly its size; false when unreadable.
bool ReadModule(const char* path, std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  uint8_t chunk[4096];
  size_t n;
  // Reading stops once the buffer has passed the limit, so a huge file costs at most one chunk
  // more than 1 MiB; the size test below then refuses it.
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= kMaxModuleBytes)
    bytes.insert(bytes.end(), chunk, chunk + n);
  bool ok = !std::ferror(f) && bytes.size() <= kMaxModuleBytes;
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const char* module_path = nullptr;
  double seconds = kDefaultSeconds;
  host::CaptureOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option given last has no value, matches no branch that needs one and ends in Usage().
    bool has_value = i + 1 < argc;
    if (arg == "--seconds" && has_value) {
      char* end = nullptr;
      seconds = std::strtod(argv[++i], &end);
      // Written as a negated range so that "nan", which strtod accepts, is refused too.
      if (*end != '\0' || !(seconds >= 0.0 && seconds <= kMaxSeconds)) return Usage();
    } else if (arg == "--wav" && has_value) {
      options.wav_path = argv[++i];
    } else if (arg == "--opl-log" && has_value) {
      options.opl_log_path = argv[++i];
    } else if (arg == "--vgm" && has_value) {
      options.vgm_path = argv[++i];
    } else if (arg == "--dro" && has_value) {
      options.dro_path = argv[++i];
    } else if (arg.rfind("--", 0) != 0 && module_path == nullptr) {
      // Only the first plain argument is the module; a second one falls through to Usage().
      module_path = argv[i];
    } else {
      return Usage();
    }
  }
  if (module_path == nullptr) return Usage();

  std::vector<uint8_t> module;
  if (!ReadModule(module_path, module)) {
    std::fprintf(stderr, "hscplay: cannot read %s\n", module_path);
    return 1;
  }
  if (module.size() < hsc::kHscMinModuleBytes) {
    std::fprintf(stderr, "hscplay: %s is too short for an HSC-Tracker module\n", module_path);
    return 1;
  }
  pc::ResetMachine();
  MusicInit();
  // Capture starts before MusicPlay so the song's first writes are recorded, and ends after
  // MusicStop so that any writes made by stopping are too.
  if (!host::StartCapture(options)) return 1;
  MusicPlay(module.data(), module.size());
  pc::AdvanceTo(static_cast<pc::EmuTime>(seconds * static_cast<double>(pc::kPsPerSecond)));
  MusicStop();
  host::FinishCapture();
  return 0;
}
