// Output names, temporary files and putting them in place.
#include "outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hscplay {
namespace {

std::string BaseWithoutExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base;
}

std::string TempPath(const std::string& final_path) {
  if (final_path.empty()) return "";
  return final_path + "." + std::to_string(::getpid()) + ".partial";
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Every (temporary, final) pair of a set.
template <typename F>
void EachPair(const OutputSet& set, F f) {
  f(set.temp_paths.wav_path, set.final_paths.wav_path);
  f(set.temp_paths.opl_log_path, set.final_paths.opl_log_path);
  f(set.temp_paths.vgm_path, set.final_paths.vgm_path);
  f(set.temp_paths.dro_path, set.final_paths.dro_path);
}

// Into place without replacing anything (or replacing, with force).
bool PutInPlace(const std::string& temp, const std::string& final_path, bool force) {
  if (force) return ::rename(temp.c_str(), final_path.c_str()) == 0;
  return ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, final_path.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

bool NamesDirectory(const std::string& value) {
  if (!value.empty() && value.back() == '/') return true;
  struct stat st;
  return ::stat(value.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string OutputPath(const std::string& value, const std::string& module_path,
                       const char* extension) {
  if (value.empty() || !NamesDirectory(value)) return value;
  std::string dir = value;
  if (dir.back() != '/') dir += '/';
  return dir + BaseWithoutExtension(module_path) + extension;
}

bool PlanOutputs(const Options& o, const std::string& module_path, OutputSet& set) {
  set = OutputSet{};
  set.final_paths.wav_path = OutputPath(o.wav, module_path, ".wav");
  set.final_paths.opl_log_path = OutputPath(o.opl_log, module_path, ".txt");
  set.final_paths.vgm_path = OutputPath(o.vgm, module_path, ".vgm");
  set.final_paths.dro_path = OutputPath(o.dro, module_path, ".dro");
  set.temp_paths.wav_path = TempPath(set.final_paths.wav_path);
  set.temp_paths.opl_log_path = TempPath(set.final_paths.opl_log_path);
  set.temp_paths.vgm_path = TempPath(set.final_paths.vgm_path);
  set.temp_paths.dro_path = TempPath(set.final_paths.dro_path);
  set.temp_paths.program = "hscplay";
  bool ok = true;
  EachPair(set, [&](const std::string&, const std::string& final_path) {
    if (!ok || final_path.empty() || o.force || !Exists(final_path)) return;
    std::fprintf(stderr, "hscplay: %s exists; not replaced (--force replaces it)\n",
                 final_path.c_str());
    ok = false;
  });
  return ok;
}

bool CommitOutputs(const OutputSet& set, bool force) {
  bool ok = true;
  EachPair(set, [&](const std::string& temp, const std::string& final_path) {
    if (temp.empty() || !Exists(temp)) return;
    if (ok && PutInPlace(temp, final_path, force)) return;
    if (ok)
      std::fprintf(
          stderr, "hscplay: cannot put %s in place: %s\n", final_path.c_str(),
          errno == EEXIST ? "a file of that name appeared; not replaced" : std::strerror(errno));
    ok = false;
    ::unlink(temp.c_str());
  });
  return ok;
}

void DiscardOutputs(const OutputSet& set) {
  EachPair(set, [](const std::string& temp, const std::string&) {
    if (!temp.empty()) ::unlink(temp.c_str());
  });
}

}  // namespace hscplay
