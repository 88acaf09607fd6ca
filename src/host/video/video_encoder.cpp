// SPDX-License-Identifier: GPL-2.0-or-later
// The encoder module, found beside the running program or where it is
// installed, and loaded once.
#include "host/video/video_encoder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <thread>
#include <vector>

#include "host/video/encoder_location.h"

namespace host {
namespace {

struct Loaded {
  std::once_flag once;
  const VideoEncoderOps* ops = nullptr;  // nullptr: could not be loaded
  std::string why;                       // ... and why
  bool opened = false;                   // open() succeeded and nothing ended it yet
};
Loaded g_loaded;

// Where the build installs the module: relative to the installed program's
// folder, and as the absolute folder of this build's installation.
constexpr char kInstalledModuleDir[] = INTRO_ENCODER_MODULE_DIR;
constexpr char kInstalledModuleFullDir[] = INTRO_ENCODER_MODULE_FULL_DIR;

// The folders to look in, from the program's real location.
std::vector<std::string> ModuleFolders() {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string program = n > 0 ? std::string(self, static_cast<size_t>(n)) : "";
  return EncoderModuleFolders(program, kInstalledModuleDir, kInstalledModuleFullDir);
}

void Load() {
  const std::vector<std::string> folders = ModuleFolders();
  const std::string path = FindEncoderModule(folders, kVideoEncoderModuleFile);
  if (path.empty()) {
    std::string looked;
    for (size_t i = 0; i < folders.size(); ++i)
      looked += (i == 0 ? "" : i + 1 == folders.size() ? " and " : ", ") + folders[i];
    g_loaded.why = std::string("the video encoder cannot be loaded (") + kVideoEncoderModuleFile +
                   " is in none of " + looked + ")";
    return;
  }
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* error = ::dlerror();
    g_loaded.why =
        std::string("the video encoder cannot be loaded (") + (error ? error : path.c_str()) + ")";
    return;
  }
  using Entry = const VideoEncoderOps* (*)();
  const auto entry = reinterpret_cast<Entry>(::dlsym(module, kVideoEncoderEntry));
  const VideoEncoderOps* ops = entry ? entry() : nullptr;
  if (!ops || ops->version != kVideoEncoderOpsVersion) {
    g_loaded.why = "the video encoder " + path + " does not belong to this program";
    ::dlclose(module);
    return;
  }
  g_loaded.ops = ops;  // stays loaded for the program's life
}

const VideoEncoderOps* Ops() {
  std::call_once(g_loaded.once, Load);
  return g_loaded.ops;
}

}  // namespace

void VideoEncoderPreload() {
  static std::once_flag started;
  // Detached: the loading may still run when the program ends, and the
  // dynamic loader's own lock keeps that orderly.
  std::call_once(started, [] { std::thread(Ops).detach(); });
}

bool VideoEncoderOpen(const VideoEncoderSetup& setup, std::string* cause) {
  const VideoEncoderOps* ops = Ops();
  if (!ops) {
    *cause = g_loaded.why;
    return false;
  }
  g_loaded.opened = ops->open(setup, cause);
  return g_loaded.opened;
}

bool VideoEncoderAddPicture(const uint32_t* rgb, bool repeat, std::string* cause) {
  return g_loaded.ops->add_picture(rgb, repeat, cause);
}

bool VideoEncoderAddSound(const int16_t* samples, size_t count, std::string* cause) {
  return g_loaded.ops->add_sound(samples, count, cause);
}

bool VideoEncoderFinish(std::string* cause) {
  g_loaded.opened = false;
  return g_loaded.ops->finish(cause);
}

void VideoEncoderAbandon() {
  // Nothing to drop when the module never opened a file (or never loaded).
  if (!g_loaded.opened) return;
  g_loaded.opened = false;
  g_loaded.ops->abandon();
}

}  // namespace host

#if defined(__SANITIZE_THREAD__)
// FFmpeg's slice threads hand each slice to whichever thread is free,
// through atomics in its own, uninstrumented code: ThreadSanitizer sees a
// slice's buffers written by one thread in one picture and by another in
// the next without the ordering between them. Not ours to instrument.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libavcodec.so\n";
}
#endif
