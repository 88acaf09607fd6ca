// Output names, and making room for them under --force.
#include "outputs.h"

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

// False (said) when the path is taken and may not be replaced.
bool MakeRoom(const std::string& path, bool force) {
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return true;
  if (!force) {
    std::fprintf(stderr, "hscplay: %s exists; not replaced (--force replaces it)\n", path.c_str());
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "hscplay: %s is a directory; not replaced\n", path.c_str());
    return false;
  }
  if (::unlink(path.c_str()) != 0) {
    std::fprintf(stderr, "hscplay: cannot replace %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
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

bool PlanOutputs(const Options& o, const std::string& module_path, host::CaptureOptions& c) {
  c = host::CaptureOptions{};
  c.program = "hscplay";
  c.wav_path = OutputPath(o.wav, module_path, ".wav");
  c.opl_log_path = OutputPath(o.opl_log, module_path, ".txt");
  c.vgm_path = OutputPath(o.vgm, module_path, ".vgm");
  c.dro_path = OutputPath(o.dro, module_path, ".dro");
  // All checked before any is removed: a refusal leaves every file as it was.
  if (!o.force)
    for (const std::string* p : {&c.wav_path, &c.opl_log_path, &c.vgm_path, &c.dro_path})
      if (!MakeRoom(*p, false)) return false;
  for (const std::string* p : {&c.wav_path, &c.opl_log_path, &c.vgm_path, &c.dro_path})
    if (!MakeRoom(*p, o.force)) return false;
  return true;
}

}  // namespace hscplay
