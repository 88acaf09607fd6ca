// SPDX-License-Identifier: GPL-2.0-or-later
// hscplay: plays HSC-Tracker modules (.hsc, and packed .hsp) aloud with a
// view of where the song is, or renders them to WAV, opl-log, VGM and DRO
// files, with the intro's own replay and synthesizer. See hscplay.1.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/hscplay/info.h"
#include "host/hscplay/live.h"
#include "host/hscplay/module_file.h"
#include "host/hscplay/options.h"
#include "host/hscplay/outputs.h"
#include "host/hscplay/play_length.h"
#include "host/hscplay/render.h"
#include "host/hscplay/signals.h"
#include "host/live/clock/live_clock.h"
#include "host/output/program_name.h"
#include "host/output/standard_descriptors.h"
#include "host/sdl/audio_out.h"
#include "hsc/hsc_length.h"

namespace {

constexpr int kExitRefused = 1;
// EX_USAGE: a number of its own, apart from every other failure's.
constexpr int kExitUsage = 64;
constexpr int kExitSignalBase = 128;

int UsageError(const std::string& error) {
  std::fprintf(stderr, "%s: %s\n%s", host::ProgramName(), error.c_str(), hscplay::UsageText());
  return kExitUsage;
}

// What went to standard output must have got there (a full disk, /dev/full):
// otherwise the run fails, said on standard error.
int WithStandardOutputWritten(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    host::Say("cannot write to standard output");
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
      std::fprintf(stderr, "%s: %s %s\n", host::ProgramName(), hscplay::ShownName(path).c_str(),
                   why.c_str());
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
    hscplay::RenderWindow window;
    if (!hscplay::RenderWindowOf(options, module, *length, window, why)) {
      std::fprintf(stderr, "%s: %s %s\n", host::ProgramName(), path.c_str(), why.c_str());
      status = kExitRefused;
      continue;
    }
    const hscplay::RenderResult result =
        hscplay::RenderModule(options, path, module, *length, window);
    // A failed write stops the run: the next module would meet the same disk.
    if (result == hscplay::RenderResult::kFailed) return kExitRefused;
    if (result == hscplay::RenderResult::kStopped) break;
  }
  if (hscplay::StopSignal() != 0) return kExitSignalBase + hscplay::StopSignal();
  return WithStandardOutputWritten(status);
}

}  // namespace

int main(int argc, char** argv) {
  host::SetProgramName("hscplay");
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
  if (options.list_devices) {
    std::vector<std::string> names;
    if (!host::AudioOutListDevices(names)) return kExitRefused;
    for (const std::string& name : names) std::printf("%s\n", name.c_str());
    return WithStandardOutputWritten(0);
  }
  const std::pair<const char*, const std::string*> streamed[] = {{"--wav", &options.wav},
                                                                 {"--opl-log", &options.opl_log},
                                                                 {"--vgm", &options.vgm},
                                                                 {"--dro", &options.dro}};
  int to_standard_output = 0;
  for (const auto& [name, value] : streamed) {
    if (*value != "-") continue;
    if (++to_standard_output > 1)
      return UsageError("only one output can go to standard output (-)");
    if (options.files.size() > 1)
      return UsageError(std::string(name) + " - takes one module, not several");
    if (::isatty(STDOUT_FILENO)) {
      std::fprintf(stderr, "%s: standard output is a terminal; %s - writes to a pipe or a file\n",
                   host::ProgramName(), name);
      return kExitUsage;
    }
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
    // Standard output is no file of the run to check.
    hscplay::Options checked = options;
    for (std::string* value : {&checked.wav, &checked.opl_log, &checked.vgm, &checked.dro})
      if (*value == "-") value->clear();
    switch (hscplay::CheckOutputs(checked)) {
      case hscplay::OutputsCheck::kFine:
        break;
      case hscplay::OutputsCheck::kClash:
        return kExitUsage;
      case hscplay::OutputsCheck::kRefused:
        return kExitRefused;
    }
    std::vector<std::string> made;
    if (!hscplay::MakeOutputDirectories(checked, made)) return kExitRefused;
    const int status = EachModule(options);
    hscplay::RemoveEmptyDirectories(made);
    return status;
  }
  if (options.info) return EachModule(options);
  return WithStandardOutputWritten(hscplay::PlayAloud(options, started_s));
}
