// The intro in a web page: the host's options come from the page's query
// (?pace=frame&esc-after-frames=300 is --pace frame --esc-after-frames 300),
// the scratch files go to the current directory of the page's in-memory
// file system, and the show runs live on the canvas, or in frame pace for
// the frame-exactness check. Standard output and standard error go to the
// browser's console; the exit code goes to the page.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/run/options.h"
#include "host/run/run_end.h"
#include "host/web/frame_check.h"
#include "host/web/web_live.h"

namespace {

// The program's current directory in the page's file system.
constexpr char kScratchDirectory[] = "/intro";
// Where the live run's figures go; the page reads them at the end.
constexpr char kStatsPath[] = "/tmp/live-stats.tsv";

// What the page cannot do: no headless run, no files to take away.
const char* UnavailableOption(const host::Options& o) {
  if (o.headless) return "--headless";
  if (!o.record_dir.empty()) return "--record";
  if (!o.opl_log_path.empty()) return "--opl-log";
  if (!o.vgm_path.empty()) return "--vgm";
  if (!o.dro_path.empty()) return "--dro";
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  std::optional<host::Options> options = host::ParseOptions(argc, argv, &error);
  if (!options) {
    std::fprintf(stderr, "intro: %s\n", error.c_str());
    return host::kUsageExitCode;
  }
  if (const char* option = UnavailableOption(*options)) {
    std::fprintf(stderr, "intro: %s is not available in the page\n", option);
    return host::kUsageExitCode;
  }
  if (::mkdir(kScratchDirectory, 0755) != 0 || ::chdir(kScratchDirectory) != 0) {
    std::perror("intro: the scratch directory");
    return host::kHostFailureExitCode;
  }
  ::setenv("INTRO_LIVE_STATS", kStatsPath, /*overwrite=*/0);
  if (options->pace == pc::Pace::kFrame) host::RunFrameCheck(*options);
  host::RunWebLive(*options);
}
