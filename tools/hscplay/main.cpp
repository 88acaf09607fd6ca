// hscplay: plays HSC-Tracker modules (.hsc, and packed .hsp) aloud with a
// view of where the song is, or renders them to WAV, opl-log, VGM and DRO
// files, with the intro's own replay and synthesizer. See hscplay.1.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/live/live_clock.h"
#include "host/output/standard_descriptors.h"
#include "hsc/hsc_length.h"
#include "info.h"
#include "live.h"
#include "module_file.h"
#include "options.h"
#include "outputs.h"
#include "play_length.h"
#include "render.h"
#include "signals.h"

namespace {

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSignalBase = 128;

int UsageError(const std::string& error) {
  std::fprintf(stderr, "hscplay: %s\n%s", error.c_str(), hscplay::UsageText());
  return kExitUsage;
}

// What went to standard output must have got there (a full disk, /dev/full):
// otherwise the run fails, said on standard error.
int WithStandardOutputWritten(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "hscplay: cannot write to standard output\n");
    return status == 0 ? kExitRefused : status;
  }
  return status;
}

// --info and the renderings: one module after the other, without a device.
int EachModule(const hscplay::Options& options) {
  int status = 0;
  for (const std::string& path : options.files) {
    if (hscplay::StopSignal() != 0) break;
    hscplay::Module module;
    std::string why;
    if (!hscplay::LoadModule(path, module, why)) {
      std::fprintf(stderr, "hscplay: %s %s\n", path.c_str(), why.c_str());
      status = kExitRefused;
      continue;
    }
    auto length = std::make_unique<hsc::HscSongLength>();
    hsc::HscFindLength(module.bytes.data(), module.bytes.size(), hscplay::SearchCapTicks(),
                       *length);
    if (options.info) {
      std::fputs(hscplay::InfoText(path, module, *length).c_str(), stdout);
      continue;
    }
    const pc::EmuTime end_ps = options.seconds > 0 ? hscplay::RenderLength(options.seconds)
                                                   : hscplay::PlayLength(*length, options.loops);
    const hscplay::RenderResult result =
        hscplay::RenderModule(options, path, module, *length, end_ps);
    // A failed write stops the run: the next module would meet the same disk.
    if (result == hscplay::RenderResult::kFailed) return kExitRefused;
    if (result == hscplay::RenderResult::kStopped) break;
  }
  if (hscplay::StopSignal() != 0) return kExitSignalBase + hscplay::StopSignal();
  return WithStandardOutputWritten(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (!host::ReopenClosedStandardDescriptors()) return kExitRefused;
  const double started_s = host::MonotonicSeconds();
  hscplay::Options options;
  std::string error;
  if (!hscplay::ParseOptions(argc, argv, options, error)) return UsageError(error);
  if (options.help) {
    std::fputs(hscplay::UsageText(), stdout);
    return WithStandardOutputWritten(0);
  }
  if (options.version) {
    std::fputs("hscplay " PACKAGE_VERSION "\n", stdout);
    return WithStandardOutputWritten(0);
  }
  if (options.files.size() > 1) {
    const std::pair<const char*, const std::string*> outputs[] = {{"--wav", &options.wav},
                                                                  {"--opl-log", &options.opl_log},
                                                                  {"--vgm", &options.vgm},
                                                                  {"--dro", &options.dro}};
    for (const auto& [name, value] : outputs)
      if (!value->empty() && !hscplay::NamesDirectory(*value))
        return UsageError(std::string("with several modules, ") + name +
                          " names a directory (ending in /), not " + *value);
  }
  hscplay::InstallStopSignals();
  if (hscplay::Renders(options)) {
    // Every output checked before the first module is rendered.
    switch (hscplay::CheckOutputs(options)) {
      case hscplay::OutputsCheck::kFine:
        break;
      case hscplay::OutputsCheck::kClash:
        return kExitUsage;
      case hscplay::OutputsCheck::kRefused:
        return kExitRefused;
    }
    std::vector<std::string> made;
    if (!hscplay::MakeOutputDirectories(options, made)) return kExitRefused;
    const int status = EachModule(options);
    hscplay::RemoveEmptyDirectories(made);
    return status;
  }
  if (options.info) return EachModule(options);
  return WithStandardOutputWritten(hscplay::PlayAloud(options, started_s));
}
