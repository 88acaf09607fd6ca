// The frame recorder: PNG pictures, text memory dumps and frames.tsv.
#include "host/core/recorder.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/core/png_writer.h"
#include "host/core/text_screen.h"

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
  std::FILE* index = nullptr;  // frames.tsv
  // Moves on only after the frame's files are written, so the numbers have no gaps.
  uint32_t next_frame = 0;
  std::vector<uint8_t> png;
  // Sized once in RecorderOpen for a text picture; graphics frames are encoded from their palette
  // indices and leave it alone.
  std::vector<uint32_t> rgb;
  uint8_t palette[kPngPaletteBytes] = {};
};

Recorder g_recorder;

// Frame 42 with "png" gives "/000042.png" under the directory; the zero padding makes names sort
// in frame order.
std::string FramePath(uint32_t frame, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "/%06" PRIu32 ".%s", frame, extension);
  return g_recorder.dir + name;
}

// Setting the flag makes the first failure the only one printed and has RecorderAddFrame ignore
// later frames. The index stays open until RecorderClose.
void StopRecording(const std::string& path, const char* why) {
  if (!g_recorder.stopped) {
    std::fprintf(stderr, "intro: --record: cannot write %s: %s; recording stopped\n", path.c_str(),
                 why);
  }
  g_recorder.stopped = true;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    StopRecording(path, std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(data, 1, size, f) == size;
  // fclose may change errno, so the error of a failed write is kept from before it.
  const int write_errno = errno;
  // Buffered bytes may reach the disk only here, so a full disk can show up as a failed close
  // after a good fwrite.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    StopRecording(path, std::strerror(written ? errno : write_errno));
    return false;
  }
  return true;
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
void WriteIndexLine(uint32_t frame, pc::EmuTime time, uint8_t mode) {
  // Half a microsecond is added to round to the nearest: 12,345,600,000 ps becomes 12,346 µs,
  // printed as 12.346. A time of zero or below prints as 0.000.
  const int64_t us = time > 0 ? (time + kPsPerMicrosecond / 2) / kPsPerMicrosecond : 0;
  std::fprintf(g_recorder.index, "%" PRIu32 "\t%" PRId64 ".%03" PRId64 "\t%X\n", frame,
               us / kMicrosecondsPerMillisecond, us % kMicrosecondsPerMillisecond, mode);
}

}  // namespace

bool RecorderOpen(const std::string& dir) {
  // An earlier recording is closed first, or its index file would stay open when the handle is
  // replaced.
  RecorderClose();
  std::string path = dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();  // "link/" would follow it
  if (path.empty()) {
    std::fprintf(stderr, "intro: --record: the directory name is empty\n");
    return false;
  }
  std::error_code ec;
  // symlink_status looks at the link itself, so even a link to an empty directory is refused.
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  const char* refusal = nullptr;
  if (std::filesystem::is_symlink(status)) {
    refusal = "is a symbolic link";
  } else if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
    refusal = "is not a directory";
  } else if (std::filesystem::exists(status)) {
    const bool empty = std::filesystem::is_empty(path, ec);
    // is_empty also returns false on an error, so ec is tested first; otherwise an unreadable
    // directory would be reported as not empty.
    if (ec)
      refusal = "cannot be read";
    else if (!empty)
      refusal = "is not empty";
  } else if (!std::filesystem::create_directories(path, ec) || ec) {
    std::fprintf(stderr, "intro: --record: cannot create %s: %s\n", path.c_str(),
                 ec.message().c_str());
    return false;
  }
  if (refusal) {
    std::fprintf(stderr, "intro: --record: %s %s\n", path.c_str(), refusal);
    return false;
  }

  const std::string index_path = path + "/frames.tsv";
  // The "x" makes fopen fail when the file already exists, instead of truncating it.
  std::FILE* index = std::fopen(index_path.c_str(), "wx");
  if (!index) {
    std::fprintf(stderr, "intro: --record: cannot create %s: %s\n", index_path.c_str(),
                 std::strerror(errno));
    return false;
  }
  // The recorder's state changes only once the index is open, so each refusal above leaves it
  // closed.
  g_recorder.open = true;
  g_recorder.stopped = false;
  g_recorder.dir = path;
  g_recorder.index = index;
  g_recorder.next_frame = 0;
  g_recorder.rgb.assign(kTextScreenPixels, 0);
  return true;
}

void RecorderAddFrame(const pc::FrameView& frame) {
  if (!g_recorder.open || g_recorder.stopped) return;
  const uint32_t n = g_recorder.next_frame;
  const std::string png_path = FramePath(n, "png");
  if (!EncodeFrame(frame)) {
    StopRecording(png_path, "the PNG encoder failed");
    return;
  }
  if (!WriteWholeFile(png_path, g_recorder.png.data(), g_recorder.png.size())) return;
  const bool text_mode = frame.mode != pc::kModeGraphics13h;
  if (text_mode && !WriteWholeFile(FramePath(n, "vram"), frame.text, pc::kTextBytes)) return;
  // Written last, so a frame listed in the index already has its picture and, in text mode, its
  // memory dump. Every mode other than 13h is listed as 03h.
  WriteIndexLine(n, frame.time, text_mode ? pc::kModeText03h : pc::kModeGraphics13h);
  g_recorder.next_frame = n + 1;
}

void RecorderClose() {
  if (!g_recorder.open) return;
  // A failed close can mean lost index lines, so it counts as a write failure. The stopped flag
  // outlives the close, until the next successful RecorderOpen.
  if (std::fclose(g_recorder.index) != 0) {
    StopRecording(g_recorder.dir + "/frames.tsv", std::strerror(errno));
  }
  g_recorder.index = nullptr;
  g_recorder.open = false;
  g_recorder.dir.clear();
}

}  // namespace host
