// The frame recorder: PNG pictures, text memory dumps and frames.tsv.
#include "host/record/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/output/output_file.h"
#include "host/picture/png_writer.h"
#include "host/picture/text_screen.h"

namespace host {
namespace {

// A headless run records about 1,500 frames, nearly all in mode 13h: zlib's
// fastest level keeps those at a fraction of a millisecond each. The big RGB
// text-mode pictures come out faster and half the size at level 3.
constexpr int kGraphicsFrameLevel = kPngFastestLevel;
constexpr int kTextFrameLevel = 3;
constexpr pc::EmuTime kPsPerMicrosecond = 1'000'000;
constexpr int64_t kMicrosecondsPerMillisecond = 1'000;

struct Recorder {
  bool open = false;
  bool stopped = false;  // after the first write failure
  std::string dir;
  int index_fd = -1;      // frames.tsv
  off_t index_bytes = 0;  // its whole lines
  uint32_t next_frame = 0;
  std::vector<std::string> made_dirs;  // by RecorderOpen, outermost first
  void (*on_failure)() = nullptr;
  std::vector<uint8_t> png;
  std::vector<uint32_t> rgb;
  uint8_t palette[kPngPaletteBytes] = {};
};

Recorder g_recorder;

std::string FramePath(uint32_t frame, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "/%06" PRIu32 ".%s", frame, extension);
  return g_recorder.dir + name;
}

std::string IndexPath() {
  return g_recorder.dir + "/frames.tsv";
}

// One line on stderr, once; the run's owner hears of it once, while the
// recording runs (not from RecorderClose, which runs as the program ends).
void StopRecording(const std::string& path, const char* why, bool tell_owner) {
  if (g_recorder.stopped) return;
  std::fprintf(stderr, "intro: --record: cannot write %s: %s; recording stopped\n", path.c_str(),
               why);
  g_recorder.stopped = true;
  if (tell_owner && g_recorder.on_failure) g_recorder.on_failure();
}

// A line written only in part is cut off again, so the index always ends
// with a whole line.
int AppendIndexLine(const char* line, size_t size) {
  const int error = WriteAll(g_recorder.index_fd, line, size);
  if (error) {
    if (::ftruncate(g_recorder.index_fd, g_recorder.index_bytes) == 0)
      ::lseek(g_recorder.index_fd, g_recorder.index_bytes, SEEK_SET);
    return error;
  }
  g_recorder.index_bytes += static_cast<off_t>(size);
  return 0;
}

bool EncodeFrame(const pc::FrameView& frame) {
  if (frame.mode == pc::kModeGraphics13h) {
    for (size_t i = 0; i < pc::kDacBytes; ++i) {
      g_recorder.palette[i] = ExpandDacComponent(frame.dac[i]);
    }
    return EncodeIndexedPng(frame.display, pc::kScreenWidth, pc::kScreenHeight, g_recorder.palette,
                            kGraphicsFrameLevel, &g_recorder.png);
  }
  RenderTextScreen(frame.text, frame.dac, g_recorder.rgb.data(), nullptr);
  return EncodeRgbPng(g_recorder.rgb.data(), kTextScreenWidthPixels, kTextScreenHeightPixels,
                      kTextFrameLevel, &g_recorder.png);
}

// "12.345": emulated milliseconds, rounded to the microsecond.
size_t FormatIndexLine(char* line, size_t capacity, uint32_t frame, pc::EmuTime time,
                       uint8_t mode) {
  const int64_t us = time > 0 ? (time + kPsPerMicrosecond / 2) / kPsPerMicrosecond : 0;
  const int n =
      std::snprintf(line, capacity, "%" PRIu32 "\t%" PRId64 ".%03" PRId64 "\t%X\n", frame,
                    us / kMicrosecondsPerMillisecond, us % kMicrosecondsPerMillisecond, mode);
  return static_cast<size_t>(n);
}

// Makes path and each missing parent, noting what it made; on failure what
// it made is taken away again.
bool MakeDirectories(const std::string& path, std::error_code& ec) {
  std::vector<std::filesystem::path> missing;  // innermost first
  for (std::filesystem::path p = path; !p.empty(); p = p.parent_path()) {
    std::error_code status_ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(p, status_ec))) break;
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
    if (std::filesystem::create_directory(*p, ec)) {
      g_recorder.made_dirs.push_back(p->string());
    } else if (ec) {
      for (auto made = g_recorder.made_dirs.rbegin(); made != g_recorder.made_dirs.rend(); ++made)
        ::rmdir(made->c_str());
      g_recorder.made_dirs.clear();
      return false;
    }
  }
  return true;
}

void ForgetRecording() {
  g_recorder.index_fd = -1;
  g_recorder.open = false;
  g_recorder.dir.clear();
  g_recorder.made_dirs.clear();
  g_recorder.on_failure = nullptr;
}

}  // namespace

bool RecorderOpen(const std::string& dir, void (*on_failure)()) {
  RecorderClose();
  std::string path = dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();  // "link/" would follow it
  if (path.empty()) {
    std::fprintf(stderr, "intro: --record: the directory name is empty\n");
    return false;
  }
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  const char* refusal = nullptr;
  g_recorder.made_dirs.clear();
  if (std::filesystem::is_symlink(status)) {
    refusal = "is a symbolic link";
  } else if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
    refusal = "is not a directory";
  } else if (std::filesystem::exists(status)) {
    const bool empty = std::filesystem::is_empty(path, ec);
    if (ec)
      refusal = "cannot be read";
    else if (!empty)
      refusal = "is not empty";
  } else if (!MakeDirectories(path, ec)) {
    std::fprintf(stderr, "intro: --record: cannot create %s: %s\n", path.c_str(),
                 ec.message().c_str());
    return false;
  }
  if (refusal) {
    std::fprintf(stderr, "intro: --record: %s %s\n", path.c_str(), refusal);
    return false;
  }

  g_recorder.dir = path;
  g_recorder.next_frame = 0;
  const std::string index_path = IndexPath();
  const int index = CreateNewFile(index_path.c_str());
  if (index < 0) {
    std::fprintf(stderr, "intro: --record: cannot create %s: %s\n", index_path.c_str(),
                 std::strerror(errno));
    g_recorder.open = true;  // so that the directories made are taken away
    RecorderAbandon();
    return false;
  }
  g_recorder.open = true;
  g_recorder.stopped = false;
  g_recorder.index_fd = index;
  g_recorder.index_bytes = 0;
  g_recorder.on_failure = on_failure;
  g_recorder.rgb.assign(kTextScreenPixels, 0);
  return true;
}

void RecorderAddFrame(const pc::FrameView& frame) {
  if (!g_recorder.open || g_recorder.stopped) return;
  const uint32_t n = g_recorder.next_frame;
  const std::string png_path = FramePath(n, "png");
  if (!EncodeFrame(frame)) {
    StopRecording(png_path, "the PNG encoder failed", true);
    return;
  }
  if (int error = WriteNewFile(png_path.c_str(), g_recorder.png.data(), g_recorder.png.size())) {
    StopRecording(png_path, std::strerror(error), true);
    return;
  }
  const bool text_mode = frame.mode != pc::kModeGraphics13h;
  const std::string vram_path = text_mode ? FramePath(n, "vram") : std::string();
  if (text_mode) {
    if (int error = WriteNewFile(vram_path.c_str(), frame.text, pc::kTextBytes)) {
      ::unlink(png_path.c_str());
      StopRecording(vram_path, std::strerror(error), true);
      return;
    }
  }
  char line[64];
  const size_t size = FormatIndexLine(line, sizeof line, n, frame.time,
                                      text_mode ? pc::kModeText03h : pc::kModeGraphics13h);
  if (int error = AppendIndexLine(line, size)) {
    ::unlink(png_path.c_str());
    if (text_mode) ::unlink(vram_path.c_str());
    StopRecording(IndexPath(), std::strerror(error), true);
    return;
  }
  g_recorder.next_frame = n + 1;
}

bool RecorderClose() {
  if (!g_recorder.open) return true;
  if (::close(g_recorder.index_fd) != 0) StopRecording(IndexPath(), std::strerror(errno), false);
  const bool whole = !g_recorder.stopped;
  ForgetRecording();
  return whole;
}

void RecorderAbandon() {
  if (!g_recorder.open) return;
  if (g_recorder.index_fd >= 0) {
    ::close(g_recorder.index_fd);
    ::unlink(IndexPath().c_str());
  }
  for (uint32_t n = 0; n < g_recorder.next_frame; ++n) {
    ::unlink(FramePath(n, "png").c_str());
    ::unlink(FramePath(n, "vram").c_str());
  }
  for (auto made = g_recorder.made_dirs.rbegin(); made != g_recorder.made_dirs.rend(); ++made)
    ::rmdir(made->c_str());
  ForgetRecording();
}

}  // namespace host
