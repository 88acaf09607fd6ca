// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots of the live window.
#include "host/live/screen/live_screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/live/screen/frame_pixels.h"
#include "host/live/screen/numbered_name.h"
#include "host/output/output_file.h"
#include "host/picture/png_writer.h"
#include "host/picture/scale_map.h"
#include "host/picture/text_screen.h"

namespace host {
namespace {

std::string ScreenshotName(int n) {
  return NumberedName(n, "png");
}

// The first name not taken, for a picture that failed before any was tried.
std::string FirstFreeName() {
  const std::string name = FirstFreeNumberedName("png");
  return name.empty() ? ScreenshotName(0) : name;
}

}  // namespace

ScreenshotOutcome SaveScreenshot(const FrameCopy& frame, bool cursor_visible) {
  std::vector<uint32_t> source(kTextScreenPixels);
  int width = 0, height = 0;
  FramePixels(frame, cursor_visible, source, &width, &height);
  std::vector<uint32_t> scaled(kScreenshotWidthPixels * kScreenshotHeightPixels);
  ScalePicture(CornerScaleMap(width, height, kScreenshotWidthPixels, kScreenshotHeightPixels),
               source.data(), scaled.data());
  ScreenshotOutcome outcome;
  std::vector<uint8_t> png;
  if (!EncodeRgbPng(scaled.data(), kScreenshotWidthPixels, kScreenshotHeightPixels,
                    kPngFastestLevel, &png)) {
    outcome.name = FirstFreeName();
    outcome.failure = "cannot write " + outcome.name + ": the picture could not be encoded";
    return outcome;
  }
  for (int n = 0; n < kNumberedNames; ++n) {
    outcome.name = ScreenshotName(n);
    bool created = false;
    const int error = WriteNewFile(outcome.name.c_str(), png.data(), png.size(), &created);
    if (error == 0) {
      outcome.written = true;
      return outcome;
    }
    if (!created && error == EEXIST) continue;
    outcome.failure = std::string(created ? "cannot write " : "cannot create ") + outcome.name +
                      ": " + std::strerror(error);
    return outcome;
  }
  outcome.failure = "cannot create " + outcome.name + ": every name from " + ScreenshotName(0) +
                    " to " + outcome.name + " is taken";
  return outcome;
}

}  // namespace host
