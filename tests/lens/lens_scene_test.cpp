// SPDX-License-Identifier: GPL-2.0-or-later
// The lens scene: each frame is the clean picture with the lens drawn at the
// path's position, composed from the clean copy every time.
#include "lens/lens_scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "intro/resources.h"
#include "lens/lens_table.h"
#include "pc/clock.h"
#include "pc/host_hooks.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/scripted_keys.h"
#include "pc/vga.h"

namespace {

// The lens drawn from an untouched picture: what DrawLens must amount to.
video::FrameBuffer LensOver(const video::FrameBuffer& picture, int x, int y) {
  video::FrameBuffer out = picture;
  for (int a = 0; a < 60; ++a)
    for (int b = 0; b < 60; ++b) {
      const int t = lens::GetLensTable()[a * 60 + b];
      const int tx = x + a, ty = y + b;
      if (t == 0 || tx >= 320 || ty >= 200) continue;
      out.pixels[ty * 320 + tx] = picture.pixels[(ty - t) * 320 + tx + t];
    }
  return out;
}

video::FrameBuffer RandomPicture() {
  video::FrameBuffer f;
  std::mt19937 random(7);
  for (uint8_t& p : f.pixels) p = static_cast<uint8_t>(random());
  return f;
}

std::vector<video::FrameBuffer> g_shown;
void KeepShown(const pc::FrameView& f) {
  g_shown.emplace_back();
  std::copy(f.display, f.display + 64'000, g_shown.back().pixels);
}

class LensSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lens::BuildLensTable();
    pc::SetPace(pc::Pace::kFrame);
    pc::ResetMachine();
    pc::SetVideoModeBios(pc::kModeGraphics13h);
    picture_ = RandomPicture();
    std::copy(picture_.pixels, picture_.pixels + 64'000, pc::DisplayMemory());
    g_shown.clear();
    pc::SetFrameSink(KeepShown);
  }
  void TearDown() override {
    pc::SetFrameSink(nullptr);
    pc::SetPace(pc::Pace::kMachine);
  }
  video::FrameBuffer picture_;
  std::unique_ptr<video::FrameBuffer> back_ = std::make_unique<video::FrameBuffer>();
  std::unique_ptr<video::FrameBuffer> work_ = std::make_unique<video::FrameBuffer>();
};

TEST_F(LensSceneTest, DrawLensEqualsReadingFromTheUntouchedPicture) {
  for (auto [x, y] : {std::pair{24, 15}, {236, 141}, {100, 80}, {30, 15}}) {
    *work_ = picture_;
    lens::DrawLens(*work_, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    EXPECT_EQ(std::memcmp(work_->pixels, LensOver(picture_, x, y).pixels, 64'000), 0)
        << x << "," << y;
  }
}

TEST_F(LensSceneTest, FramesFollowThePathAndTurnAtTheStatedFrames) {
  pc::KeyboardEscAtSample(214);
  lens::RunLensScene(*back_, *work_, intro::WaveTable);
  ASSERT_EQ(g_shown.size(), 214u);  // Esc seen at the 214th sample: 214 frames shown
  struct Expected {
    int frame, x;
  } cases[] = {{0, 30}, {1, 32}, {2, 34}, {103, 236}, {104, 234}, {209, 24}, {210, 26}, {213, 32}};
  for (auto [frame, x] : cases) {
    const int y = intro::WaveTable[(128 + 3 * frame) % 256] + 15;
    EXPECT_EQ(std::memcmp(g_shown[frame].pixels, LensOver(picture_, x, y).pixels, 64'000), 0)
        << "frame " << frame;
  }
  EXPECT_EQ(intro::WaveTable[(128 + 3 * 213) % 256] + 15, 141);  // the lowest bounce
}

TEST_F(LensSceneTest, EscHeldBeforeTheSceneShowsExactlyOneFrame) {
  pc::KeyboardSend(pc::kScanEscMake);
  lens::RunLensScene(*back_, *work_, intro::WaveTable);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(std::memcmp(g_shown[0].pixels, LensOver(picture_, 30, 15).pixels, 64'000), 0);
}

TEST_F(LensSceneTest, EscReleasedBetweenSamplesDoesNotEndTheScene) {
  pc::KeyboardSend(0x81);
  pc::KeyboardEscAtSample(5);
  lens::RunLensScene(*back_, *work_, intro::WaveTable);
  EXPECT_EQ(g_shown.size(), 5u);
}

TEST_F(LensSceneTest, OnThePeriodMachineTheLensRunsAtAboutSeventyFramesASecond) {
  pc::SetPace(pc::Pace::kMachine);
  pc::ResetMachine();
  pc::KeyboardEscAtSample(700);
  lens::RunLensScene(*back_, *work_, intro::WaveTable);
  const double frames_per_second = 700.0 * pc::kPsPerSecond / static_cast<double>(pc::Now());
  EXPECT_NEAR(frames_per_second, 70.0, 3.0);
}

}  // namespace
