// SPDX-License-Identifier: GPL-2.0-or-later
// The scenes: each a counted loop of frames in which one picture is drawn at
// a position that moves by a fixed step, straight into the visible screen and
// never erased between frames.
#include "intro/show.h"

#include "intro/intro_state.h"
#include "intro/resource_files.h"
#include "intro/resources.h"
#include "lens/lens_scene.h"
#include "music/music.h"
#include "video/blitters.h"
#include "video/palette.h"
#include "video/vga_hardware.h"
#include "video/video_services.h"

namespace intro {

namespace {

enum class Picture : uint8_t { kTitle, kStrip };

// Frame k of a scene draws at (x + dx·k, y + dy·k), after loading the strip
// named (or keeping the one loaded).
struct SceneMove {
  uint8_t scene;
  Picture picture;
  const char* strip_to_load;  // nullptr: keep what is loaded
  int frames;
  int16_t x, dx, y, dy;
};

constexpr SceneMove kTitleFlyIn[] = {
    {1, Picture::kTitle, nullptr, 50, 200, -4, 140, -2},  // flies in from the bottom right
    {2, Picture::kTitle, nullptr, 10, 0, 0, 40, -3},      // rises into place
};

constexpr SceneMove kStripsSlideIn[] = {
    {3, Picture::kStrip, "line2.pix", 121, -3, 0, 190, -1},   // first strip slides up
    {4, Picture::kStrip, "line3.pix", 320, 320, -1, 100, 0},  // second from the right
    {5, Picture::kStrip, "line4.pix", 203, -200, 1, 130, 0},  // third from the left
};

constexpr SceneMove kScenesAfterTheLens[] = {
    {7, Picture::kStrip, nullptr, 80, 1, 4, 130, 0},       // third strip out to the right
    {8, Picture::kStrip, "line3.pix", 80, 1, -4, 100, 0},  // second out to the left
    {9, Picture::kStrip, "line2.pix", 82, -3, 4, 70, 0},   // first out to the right
};

constexpr int kTitleSlideDownFrames = 30;  // scene 10, from where the fly-in left the title
constexpr int16_t kTitleSlideDownStep = 3;
// Three rows above the last frame of scene 2, where the next step would be.
constexpr TitlePosition kTitleRestingPosition = {0, 10};
constexpr uint8_t kLensScene = 6;
constexpr uint8_t kTitleSlideDownScene = 10;

void RunScene(const SceneMove& move) {
  IntroState& s = Intro();
  s.scene = move.scene;
  if (move.strip_to_load)
    LoadPicture(move.strip_to_load, s.strip_image.bytes, sizeof(video::StripColumnImage));
  for (int k = 0; k < move.frames; ++k) {
    const auto x = static_cast<int16_t>(move.x + move.dx * k);
    const auto y = static_cast<int16_t>(move.y + move.dy * k);
    if (move.picture == Picture::kTitle)
      video::DrawTitle(s.title_image, x, y);
    else
      video::DrawStrip(s.strip_image, x, y);
  }
}

}  // namespace

void RunShow() {
  IntroState& s = Intro();
  video::SetVideoMode(video::kMode13h);
  LoadPicture("title.pix", s.title_image.bytes, sizeof(video::TitleColumnImage));
  LoadPalette("dorl.pal", s.palette);
  video::SetPaletteByEntry(s.palette);

  for (const SceneMove& move : kTitleFlyIn) RunScene(move);
  s.saved_title_pos = kTitleRestingPosition;
  for (const SceneMove& move : kStripsSlideIn) RunScene(move);

  s.scene = kLensScene;
  lens::RunLensScene(*s.back_screen, *s.work_screen, WaveTable);

  for (const SceneMove& move : kScenesAfterTheLens) RunScene(move);
  s.scene = kTitleSlideDownScene;
  for (int k = 0; k < kTitleSlideDownFrames; ++k)
    video::DrawTitle(s.title_image, s.saved_title_pos.x,
                     static_cast<int16_t>(s.saved_title_pos.y + kTitleSlideDownStep * k));

  music::MusicFade();
  video::FadeToWhite();
  video::FadeToBlack();
  video::SetVideoMode(video::kMode03h);
}

void RunEndScreenSlide() {
  constexpr int kFrames = 26;
  for (int k = 0; k < kFrames; ++k) {
    video::WaitRetrace();
    video::SlideTextScreen(kEndScreen, static_cast<int16_t>(75 - 3 * k),
                           static_cast<int16_t>(26 - k));
  }
}

}  // namespace intro
