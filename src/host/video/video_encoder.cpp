// The encoder module, found beside the running program or where it is
// installed, and loaded once.
#include "host/video/video_encoder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <thread>

namespace host {
namespace {

struct Loaded {
  std::once_flag once;
  const VideoEncoderOps* ops = nullptr;  // nullptr: could not be loaded
  std::string why;                       // ... and why
  bool opened = false;                   // open() succeeded and nothing ended it yet
};
Loaded g_loaded;

constexpr char kInstalledModuleDir[] = INTRO_ENCODER_MODULE_DIR;

// The module's file, found from the program's real location: beside it in the
// build tree, else in the folder it is installed to (kInstalledModuleDir,
// relative to the program's folder, set by the build).
std::string ModulePath() {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return kVideoEncoderModuleFile;
  std::string folder(self, static_cast<size_t>(n));
  folder.erase(folder.rfind('/') + 1);
  const std::string beside = folder + kVideoEncoderModuleFile;
  if (::access(beside.c_str(), F_OK) == 0) return beside;
  return folder + kInstalledModuleDir + "/" + kVideoEncoderModuleFile;
}

void Load() {
  const std::string path = ModulePath();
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
