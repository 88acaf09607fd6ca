// SPDX-License-Identifier: GPL-2.0-or-later
// Output names, their checks, and making room for them under --force.
#include "host/hscplay/outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "host/output/output_identity.h"
#include "host/output/program_name.h"

namespace hscplay {
namespace {

// Turns the output options into one path per module and kind, and decides whether those paths may
// be used. CheckOutputs takes the whole run's list from PlanRun and tests it against itself, then
// against the modules, then against what stands on disk. PlanOutputs later derives one module's
// paths through the same OutputPath and asks MayTake again, so a file that appeared in between is
// still caught. MakeOutputDirectories records what it makes in a list that RemoveEmptyDirectories
// walks backwards.
struct OutputKind {
  const char* option;
  const char* extension;
  std::string Options::*value;
};
// PlanOutputs spells these extensions out again; the two must agree, or the check covers other
// names than the capture writes.
constexpr OutputKind kOutputKinds[] = {{"--wav", ".wav", &Options::wav},
                                       {"--opl-log", ".txt", &Options::opl_log},
                                       {"--vgm", ".vgm", &Options::vgm},
                                       {"--dro", ".dro", &Options::dro}};

// Only the last extension goes: "songs/a.b.hsc" gives "a.b". A dot at the very front is no
// extension, so ".hsc" stays whole.
std::string BaseWithoutExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base;
}

// Every output of the run, module by module.
struct PlannedOutput {
  const char* option;
  // Index into Options::files.
  size_t module;
  std::string path;
};

// A plain file name given with several modules yields the same path once per module, which
// CheckOutputs then sees as a clash.
std::vector<PlannedOutput> PlanRun(const Options& o) {
  std::vector<PlannedOutput> run;
  for (size_t m = 0; m < o.files.size(); ++m)
    for (const OutputKind& kind : kOutputKinds)
      if (!(o.*kind.value).empty())
        run.push_back({kind.option, m, OutputPath(o.*kind.value, o.files[m], kind.extension)});
  return run;
}

// "--wav out/s.wav", with its module when there are several.
std::string Described(const Options& o, const PlannedOutput& output) {
  std::string text = std::string(output.option) + " " + output.path;
  if (o.files.size() > 1) text += " (for " + o.files[output.module] + ")";
  return text;
}

// False (said) when the path may not be made: something stands there that is
// not a regular file, or a file without --force.
bool MayTake(const std::string& path, bool force) {
  const host::PathOccupant occupant = host::OccupantOf(path);
  if (occupant == host::PathOccupant::kNothing) return true;
  // Tested before force, so --force cannot open the way to anything but a regular file.
  if (occupant != host::PathOccupant::kRegularFile) {
    std::fprintf(stderr, "%s: %s is %s, not a regular file; not replaced\n", host::ProgramName(),
                 path.c_str(), host::OccupantText(occupant));
    return false;
  }
  if (!force) {
    std::fprintf(stderr, "%s: %s exists; not replaced (--force replaces it)\n", host::ProgramName(),
                 path.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool NamesDirectory(const std::string& value) {
  // The slash decides without a look at the disk, so a directory still to be made counts too.
  if (!value.empty() && value.back() == '/') return true;
  struct stat st;
  // stat follows symbolic links, so a link to a directory counts as one; when stat fails, the
  // value is taken as a file name.
  return ::stat(value.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string OutputPath(const std::string& value, const std::string& module_path,
                       const char* extension) {
  // An empty value stays empty, which keeps the output unrecorded. With "out" an existing
  // directory, "songs/a.hsc" and ".wav" give "out/a.wav".
  if (value.empty() || !NamesDirectory(value)) return value;
  std::string dir = value;
  if (dir.back() != '/') dir += '/';
  return dir + BaseWithoutExtension(module_path) + extension;
}

OutputsCheck CheckOutputs(const Options& o) {
  const std::vector<PlannedOutput> run = PlanRun(o);
  std::vector<std::string> paths;
  paths.reserve(run.size());
  // Same order as run, so the indexes in a clash also pick the entry of run to describe.
  for (const PlannedOutput& output : run) paths.push_back(output.path);
  if (std::optional<host::PathClash> clash = host::FindOutputClash(paths)) {
    const std::string first = Described(o, run[clash->first]);
    const std::string second = Described(o, run[clash->second]);
    if (clash->inside)
      std::fprintf(stderr, "%s: %s lies inside %s; nothing rendered\n", host::ProgramName(),
                   first.c_str(), second.c_str());
    else
      std::fprintf(stderr, "%s: %s and %s are the same file; nothing rendered\n",
                   host::ProgramName(), first.c_str(), second.c_str());
    return OutputsCheck::kClash;
  }
  // Here first indexes the outputs and second the modules.
  if (std::optional<host::PathClash> same = host::FindOutputAmongInputs(paths, o.files)) {
    std::fprintf(stderr, "%s: %s is the module %s; not replaced\n", host::ProgramName(),
                 Described(o, run[same->first]).c_str(), o.files[same->second].c_str());
    return OutputsCheck::kRefused;
  }
  for (const std::string& path : paths)
    if (!MayTake(path, o.force)) return OutputsCheck::kRefused;
  return OutputsCheck::kFine;
}

bool MakeOutputDirectories(const Options& o, std::vector<std::string>& made) {
  for (const std::string* each : {&o.wav, &o.opl_log, &o.vgm, &o.dro, &o.stems}) {
    const std::string& value = *each;
    if (value.empty() || value.back() != '/') continue;
    // Each level in turn, from the outermost: "a/b/" makes "a", then "a/b".
    for (size_t end = value.find('/', 1); end != std::string::npos;
         end = value.find('/', end + 1)) {
      // The search for '/' starts at index 1, so an absolute path gives no empty level: "/a/b/"
      // yields "/a", then "/a/b".
      const std::string level = value.substr(0, end);
      // A level already there is not recorded, so the cleanup leaves it alone; a directory named
      // by two options is recorded once.
      if (host::OccupantOf(level) != host::PathOccupant::kNothing) continue;
      if (::mkdir(level.c_str(), 0777) != 0) {
        std::fprintf(stderr, "%s: cannot create the directory %s: %s\n", host::ProgramName(),
                     value.c_str(), std::strerror(errno));
        // Comes after the message, since rmdir could overwrite errno. It undoes everything in
        // made, levels of earlier options included.
        RemoveEmptyDirectories(made);
        return false;
      }
      made.push_back(level);
    }
  }
  return true;
}

void RemoveEmptyDirectories(const std::vector<std::string>& made) {
  // Innermost first, because rmdir takes only empty directories: "a/b" must go before "a". A
  // directory with files in it makes rmdir fail and stays.
  for (auto dir = made.rbegin(); dir != made.rend(); ++dir) ::rmdir(dir->c_str());
}

bool PlanOutputs(const Options& o, const std::string& module_path, host::CaptureOptions& c) {
  // Clears whatever the caller had set, so the caller's own fields must be filled in after this
  // call, as RenderOnce does.
  c = host::CaptureOptions{};
  c.wav_path = OutputPath(o.wav, module_path, ".wav");
  c.opl_log_path = OutputPath(o.opl_log, module_path, ".txt");
  c.vgm_path = OutputPath(o.vgm, module_path, ".vgm");
  c.dro_path = OutputPath(o.dro, module_path, ".dro");
  c.wav_output = o.output;
  // The file replaced stays as it was until the new one is whole.
  c.at_name = o.force ? host::AtItsName::kRegularFile : host::AtItsName::kNothing;
  // RenderModule passes each stem as a WAV path, so stems are checked here too.
  for (const std::string* p : {&c.wav_path, &c.opl_log_path, &c.vgm_path, &c.dro_path})
    if (!p->empty() && !MayTake(*p, o.force)) return false;
  return true;
}

}  // namespace hscplay
