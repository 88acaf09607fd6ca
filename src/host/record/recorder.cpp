// SPDX-License-Identifier: GPL-2.0-or-later
// The frame recorder: PNG pictures, text memory dumps and frames.tsv, in a
// directory claimed for it (record_directory.h).
#include "host/record/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/output/output_file.h"
#include "host/output/program_name.h"
#include "host/picture/png_writer.h"
#include "host/picture/text_screen.h"
#include "host/record/frame_name.h"
#include "host/record/record_directory.h"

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
  RecordDirectory dir;
  int index_fd = -1;      // frames.tsv
  off_t index_bytes = 0;  // its whole lines
  uint32_t next_frame = 0;
  void (*on_failure)() = nullptr;
  std::vector<uint8_t> png;
  std::vector<uint32_t> rgb;
  uint8_t palette[kPngPaletteBytes] = {};
};

Recorder g_recorder;

// Where the recording's files are written until it takes its name.
std::string WrittenPath(const std::string& name) {
  return g_recorder.dir.written + "/" + name;
}
// The name in messages.
std::string ShownPath(const std::string& name) {
  return g_recorder.dir.path + "/" + name;
}

constexpr char kIndexName[] = "frames.tsv";

// One line on stderr, once; the run's owner hears of it once, while the
// recording runs (not from RecorderClose, which runs as the program ends).
void StopRecording(const std::string& path, const char* why, bool tell_owner) {
  if (g_recorder.stopped) return;
  std::fprintf(stderr, "%s: --record: cannot write %s: %s; recording stopped\n", ProgramName(),
               path.c_str(), why);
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

void ForgetRecording() {
  g_recorder.index_fd = -1;
  g_recorder.open = false;
  g_recorder.dir = RecordDirectory{};
  g_recorder.on_failure = nullptr;
}

}  // namespace

bool RecorderOpen(const std::string& dir, void (*on_failure)()) {
  RecorderClose();
  if (!ClaimRecordDirectory(dir, &g_recorder.dir)) {
    g_recorder.dir = RecordDirectory{};
    return false;
  }
  g_recorder.next_frame = 0;
  const int index = CreateNewFile(WrittenPath(kIndexName).c_str());
  if (index < 0) {
    std::fprintf(stderr, "%s: --record: cannot create %s: %s\n", ProgramName(),
                 ShownPath(kIndexName).c_str(), std::strerror(errno));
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
  const std::string png_name = FrameFileName(n, "png");
  const std::string png_path = WrittenPath(png_name);
  if (!EncodeFrame(frame)) {
    StopRecording(ShownPath(png_name), "the PNG encoder failed", true);
    return;
  }
  if (int error = WriteNewFile(png_path.c_str(), g_recorder.png.data(), g_recorder.png.size())) {
    StopRecording(ShownPath(png_name), std::strerror(error), true);
    return;
  }
  const bool text_mode = frame.mode != pc::kModeGraphics13h;
  const std::string vram_name = text_mode ? FrameFileName(n, "vram") : std::string();
  const std::string vram_path = WrittenPath(vram_name);
  if (text_mode) {
    if (int error = WriteNewFile(vram_path.c_str(), frame.text, pc::kTextBytes)) {
      ::unlink(png_path.c_str());
      StopRecording(ShownPath(vram_name), std::strerror(error), true);
      return;
    }
  }
  char line[64];
  const size_t size = FormatIndexLine(line, sizeof line, n, frame.time,
                                      text_mode ? pc::kModeText03h : pc::kModeGraphics13h);
  if (int error = AppendIndexLine(line, size)) {
    ::unlink(png_path.c_str());
    if (text_mode) ::unlink(vram_path.c_str());
    StopRecording(ShownPath(kIndexName), std::strerror(error), true);
    return;
  }
  g_recorder.next_frame = n + 1;
}

std::string RecorderFilePath(const std::string& name) {
  return g_recorder.open ? WrittenPath(name) : std::string();
}

bool RecorderClose() {
  if (!g_recorder.open) return true;
  // A run that ended before its first frame recorded nothing to keep.
  if (g_recorder.next_frame == 0) {
    RecorderAbandon();
    return true;
  }
  if (::close(g_recorder.index_fd) != 0)
    StopRecording(ShownPath(kIndexName), std::strerror(errno), false);
  g_recorder.index_fd = -1;
  if (const int error = CommitRecordDirectory(g_recorder.dir)) {
    StopRecording(g_recorder.dir.path,
                  error == EEXIST ? "something else took that name meanwhile; not replaced"
                                  : std::strerror(error),
                  false);
    RemoveRecordDirectory(g_recorder.dir);
  }
  const bool whole = !g_recorder.stopped;
  ForgetRecording();
  return whole;
}

void RecorderAbandon() {
  if (!g_recorder.open) return;
  if (g_recorder.index_fd >= 0) ::close(g_recorder.index_fd);
  RemoveRecordDirectory(g_recorder.dir);
  ForgetRecording();
}

}  // namespace host
