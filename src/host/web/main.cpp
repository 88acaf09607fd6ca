// SPDX-License-Identifier: GPL-2.0-or-later
// The intro in a web page: the host's options come from the page's query
// (?pace=frame&esc-after-frames=300 is --pace frame --esc-after-frames 300),
// read here once for the program and the page; the scratch files go to the
// page's disk (page_disk.cpp), and the show runs live on the canvas, or in
// frame pace for the frame-exactness check. The page's script gives the
// program one environment variable, INTRO_LIVE_STATS, naming the figures
// file (host/web/page_figures.h). Standard output and standard
// error go to the browser's console; the exit code goes to the page.
#include <cstdlib>
#include <optional>
#include <string>

#include "host/output/program_name.h"
#include "host/run/run_end.h"
#include "host/web/frame_check.h"
#include "host/web/page_calls.h"
#include "host/web/page_query.h"
#include "host/web/web_live.h"

namespace {

constexpr int kLongestQueryBytes = 4096;

// The page's query (location.search), cut to `capacity` bytes; its length.
PAGE_CALL(page_query) int page_query(char* out, int capacity);
// What the page itself does by the query: no prompt in frame pace, no
// audio output when muted.
PAGE_CALL(page_options) void page_options(bool frame_pace, bool mute);

}  // namespace

int main() {
  host::SetProgramName("vitreous");
  static char query[kLongestQueryBytes];
  const int length = page_query(query, sizeof query);
  std::string error;
  std::optional<host::Options> options =
      host::ParsePageQuery(std::string(query, static_cast<size_t>(length)), &error);
  if (!options) {
    host::Say(error.c_str());
    return host::kUsageExitCode;
  }
  page_options(options->pace == pc::Pace::kFrame, options->mute);
  if (options->pace == pc::Pace::kFrame) host::RunFrameCheck(*options);
  host::RunWebLive(*options);
}
