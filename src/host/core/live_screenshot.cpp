// Screenshots of the live window.
#include "host/core/live_screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "host/core/png_writer.h"
#include "host/core/text_screen.h"

namespace host {
namespace {

// Turns one LiveFrame into a PNG of fixed size in the current directory. SaveScreenshot has
// FramePixels draw the frame at its own size and ScaleNearest stretch it, encodes the result, then
// tries numbered names until WriteNewFile creates one. O_EXCL makes the creation itself decide
// whether a name is free, so an existing file is never overwritten.
bool WriteNewFile(const char* name, const std::vector<uint8_t>& bytes, bool* exists) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  *exists = fd < 0 && errno == EEXIST;
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool whole = done == bytes.size();
  // An error may show only at close, so that counts as a failure too; the partial file is removed.
  if (::close(fd) != 0 || !whole) {
    ::unlink(name);
    return false;
  }
  return true;
}

}  // namespace

void FramePixels(const LiveFrame& frame, bool cursor_visible, uint32_t* rgb, int* width,
                 int* height) {
  if (frame.mode == pc::kModeGraphics13h) {
    RenderGraphicsScreen(frame.display, frame.dac, rgb);
    *width = pc::kScreenWidth;
    *height = pc::kScreenHeight;
    return;
  }
  // After the mode switch the BIOS leaves the cursor in the top-left cell.
  const TextCursor cursor{0, 0, cursor_visible};
  RenderTextScreen(frame.text, frame.dac, rgb, &cursor);
  *width = kTextScreenWidthPixels;
  *height = kTextScreenHeightPixels;
}

void ScaleNearest(const uint32_t* src, int src_width, int src_height, uint32_t* dst, int dst_width,
                  int dst_height) {
  for (int y = 0; y < dst_height; ++y) {
    // Multiplying before dividing, in 64 bits, keeps the row within the source: 200 rows scaled to
    // 1,200 map y = 1,199 to row 199.
    const uint32_t* row = src + static_cast<int64_t>(y) * src_height / dst_height * src_width;
    for (int x = 0; x < dst_width; ++x) {
      dst[y * dst_width + x] = row[static_cast<int64_t>(x) * src_width / dst_width];
    }
  }
}

std::string SaveScreenshot(const LiveFrame& frame, bool cursor_visible) {
  // One buffer serves both modes, so the text screen's size must also hold the graphics picture.
  std::vector<uint32_t> source(kTextScreenPixels);
  int width = 0, height = 0;
  FramePixels(frame, cursor_visible, source.data(), &width, &height);
  std::vector<uint32_t> scaled(kScreenshotWidthPixels * kScreenshotHeightPixels);
  ScaleNearest(source.data(), width, height, scaled.data(), kScreenshotWidthPixels,
               kScreenshotHeightPixels);
  std::vector<uint8_t> png;
  if (!EncodeRgbPng(scaled.data(), kScreenshotWidthPixels, kScreenshotHeightPixels,
                    kPngFastestLevel, &png))
    return {};
  for (int n = 0; n < kMaxScreenshots; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "intro-%03d.png", n);
    bool exists = false;
    if (WriteNewFile(name, png, &exists)) return name;
    // Only a taken name leads to the next number; any other failure ends with an empty string.
    if (!exists) return {};
  }
  return {};
}

}  // namespace host
