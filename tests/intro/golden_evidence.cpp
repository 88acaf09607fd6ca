// SPDX-License-Identifier: GPL-2.0-or-later
#include "golden_evidence.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "host/picture/png_writer.h"
#include "host/picture/text_screen.h"

namespace fs = std::filesystem;

namespace {

bool IsFrameLine(const std::string& line) {
  return !line.empty() && line[0] >= '0' && line[0] <= '9';
}

size_t FrameLines(const std::vector<std::string>& lines) {
  size_t n = 0;
  while (n < lines.size() && IsFrameLine(lines[n])) ++n;
  return n;
}

// The frame as the recorder would show it: 320×200, or 720×400 for text.
bool EncodeFrame(const RecordedFrame& frame, std::vector<uint8_t>* png) {
  if (frame.dac.size() != pc::kDacBytes) return false;
  if (frame.mode == pc::kModeGraphics13h) {
    if (frame.memory.size() != pc::kDisplayBytes) return false;
    std::vector<uint32_t> rgb(host::kGraphicsScreenPixels);
    host::RenderGraphicsScreen(frame.memory.data(), frame.dac.data(), rgb.data());
    return host::EncodeRgbPng(rgb.data(), pc::kScreenWidth, pc::kScreenHeight,
                              host::kPngFastestLevel, png);
  }
  if (frame.memory.size() != pc::kTextBytes) return false;
  std::vector<uint32_t> rgb(host::kTextScreenPixels);
  host::RenderTextScreen(frame.memory.data(), frame.dac.data(), rgb.data(), nullptr);
  return host::EncodeRgbPng(rgb.data(), host::kTextScreenWidthPixels, host::kTextScreenHeightPixels,
                            host::kPngFastestLevel, png);
}

bool WritePng(const fs::path& path, const RecordedFrame& frame) {
  std::vector<uint8_t> png;
  if (!EncodeFrame(frame, &png)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

size_t FirstDifferingFrame(const std::vector<std::string>& expected,
                           const std::vector<std::string>& actual) {
  const size_t expected_frames = FrameLines(expected), actual_frames = FrameLines(actual);
  const size_t both = std::min(expected_frames, actual_frames);
  for (size_t i = 0; i < both; ++i)
    if (expected[i] != actual[i]) return i;
  return expected_frames == actual_frames ? kNoFrameDiffers : both;
}

std::vector<fs::path> WriteFrameEvidence(const fs::path& dir, size_t index,
                                         const RecordedFrame& actual,
                                         const RecordedFrame* reference) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) return {};
  char stem[32];
  std::snprintf(stem, sizeof stem, "frame-%06zu", index);
  std::vector<fs::path> written = {dir / (std::string(stem) + "-actual.png")};
  if (reference) written.push_back(dir / (std::string(stem) + "-reference.png"));
  if (!WritePng(written[0], actual)) return {};
  if (reference && !WritePng(written[1], *reference)) return {};
  return written;
}
