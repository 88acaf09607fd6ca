// SPDX-License-Identifier: GPL-2.0-or-later
// The page's canvas and keys, on the page's only thread: the page's script
// calls in between the emulation's waits (the PAGE_EXPORTs at the end), so
// nothing here needs a lock.
#include "host/web/web_screen.h"

#include <vector>

#include "host/live/clock/live_clock.h"
#include "host/live/keys/hid_usages.h"
#include "host/live/keys/key_policy.h"
#include "host/live/keys/screen_keys.h"
#include "host/live/screen/shown_frame.h"
#include "host/picture/text_screen.h"
#include "host/web/canvas_pixels.h"
#include "host/web/dom_key_codes.h"
#include "host/web/page_calls.h"

namespace host {
namespace {

// The click or key, and the sound output's loading, end a wait at once
// (page_wait): this is a net.
constexpr int kStartPollMs = 250;
constexpr size_t kKeyCodeBytes = 32;  // the longest DOM code is shorter

struct WebScreenState {
  bool started = false;
  bool open = false;  // the page's events reach the screen from now on
  bool closed = false;
  bool lens_scene = false;
  ScreenKeys keys;
  ShownFrame shown;
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kTextScreenPixels);
  bool dirty = false;
  double start_s = -1;  // the click or key that started the show
  double first_frame_s = -1;
  double page_first_frame_ms = -1;  // since navigation
  int64_t presents = 0;
  char key_code[kKeyCodeBytes] = {};  // the DOM code of the key event at hand
};
WebScreenState g_screen;

// The canvas takes the picture as RGBA bytes.
PAGE_CALL(page_show_pixels) void page_show_pixels(const uint32_t* rgba, int width, int height);
PAGE_CALL(page_now_ms) double page_now_ms();  // since navigation
PAGE_CALL(page_started) void page_started();
PAGE_CALL(page_ended) void page_ended();
PAGE_CALL(page_toggle_fullscreen) void page_toggle_fullscreen();
// Whether this run starts without waiting for a click or key (playing again).
PAGE_CALL(page_autostart) bool page_autostart();
PAGE_CALL(page_ready) void page_ready();
// Whether the page's sound output (if it has one) has finished loading.
PAGE_CALL(page_sound_ready) bool page_sound_ready();
PAGE_CALL(page_wait) void page_wait(int ms);

// The PC would never see these keys come up once the page has lost focus.
void OnBlur() {
  ScreenReleaseKeys(g_screen.keys);
}

void Start() {
  g_screen.started = true;
  g_screen.start_s = MonotonicSeconds();
  page_started();
}

void Draw() {
  int width = 0, height = 0;
  CanvasPixels(*g_screen.shown.frame, g_screen.shown.cursor_visible, g_screen.pixels.data(), &width,
               &height);
  page_show_pixels(g_screen.pixels.data(), width, height);
  ++g_screen.presents;
  if (g_screen.first_frame_s < 0) g_screen.first_frame_s = MonotonicSeconds();
  g_screen.dirty = false;
}

bool OnAnimationFrame() {
  if (g_screen.closed) return false;
  if (g_screen.page_first_frame_ms < 0) g_screen.page_first_frame_ms = page_now_ms();
  if (!g_screen.started) return true;
  if (ShownFrameRefresh(g_screen.shown, LiveWallNow())) g_screen.dirty = true;
  if (g_screen.dirty && g_screen.shown.frame->time != kNoFrame) Draw();
  return true;
}

// A key event as the page's script hands it over.
struct PageKey {
  bool released, repeat, ctrl, alt, meta;
};

// F is the page's own key for full screen, as Alt+Enter is the window's.
bool IsFullscreenKey(const PageKey& e, int hid_usage) {
  return hid_usage == kHidF && !e.ctrl && !e.alt && !e.meta;
}

// The browser keeps its own combinations (Ctrl or Cmd with a key, F11, F12).
bool LeaveToBrowser(const PageKey& e, int hid_usage) {
  return e.ctrl || e.meta || hid_usage == kHidF11 || hid_usage == kHidF12;
}

// True when the page should keep the browser from acting on the key.
bool OnKey(const PageKey& e) {
  if (g_screen.closed) return false;
  const int usage = HidUsageForDomCode(g_screen.key_code);
  // Tab is the page's own, as F is: it takes the focus to the controls.
  if (usage == 0 || usage == kHidTab) return false;
  const bool released = e.released;
  if (!released && IsFullscreenKey(e, usage)) {
    ScreenKeepKey(g_screen.keys, usage);
    if (!e.repeat) page_toggle_fullscreen();
    return true;
  }
  if (!g_screen.started) {
    // Esc gives a page no leave to play sound; neither does a modifier alone.
    if (!released && usage != kHidEscape && !(usage >= kHidLeftCtrl && usage <= kHidRightGui))
      Start();
    return !LeaveToBrowser(e, usage);
  }
  HostKey key;
  key.hid_usage = usage;
  key.released = released;
  key.repeat = e.repeat;
  key.ctrl = e.ctrl;
  key.alt = e.alt;
  // The screenshot is the browser's own; a video file is the window's; a
  // break is closing the tab.
  if (ScreenKey(g_screen.keys, key) == KeyAction::kToggleFullscreen) page_toggle_fullscreen();
  return !LeaveToBrowser(e, usage);
}

// A click or tap; `in_picture` when on the picture itself.
void OnPointer(bool in_picture) {
  if (g_screen.closed) return;
  if (!g_screen.started) {
    Start();
  } else if (LiveClockPaused()) {
    LiveClockGoOn();
  } else if (g_screen.keys.show_ended.load()) {
    ScreenDismiss(g_screen.keys);
  } else if (in_picture && g_screen.lens_scene) {
    ScreenTapKey(g_screen.keys, kHidEscape);
  }
}

}  // namespace

void WebScreenOpen() {
  g_screen.open = true;
}

void WebScreenWaitForStart(bool now) {
  page_ready();
  if (now || page_autostart()) Start();
  while (!g_screen.started || !page_sound_ready()) page_wait(kStartPollMs);
}

void WebScreenSetLensScene(bool reading_keys) {
  g_screen.lens_scene = reading_keys;
}

bool WebScreenTakeScanByte(uint8_t* byte) {
  return ScreenTakeScanByte(g_screen.keys, byte);
}

void WebScreenShowEnded() {
  ScreenShowEnded(g_screen.keys);
  page_ended();
}

bool WebScreenDismissed() {
  return ScreenDismissed(g_screen.keys);
}

void WebScreenClose() {
  if (g_screen.closed) return;
  g_screen.closed = true;
}

void WebScreenWriteFigures(std::FILE* f, double started_s) {
  std::fprintf(f, "page_first_frame_ms\t%.1f\n", g_screen.page_first_frame_ms);
  std::fprintf(f, "first_frame_ms\t%.1f\n",
               g_screen.first_frame_s >= 0 ? (g_screen.first_frame_s - started_s) * 1e3 : -1.0);
  std::fprintf(
      f, "start_to_first_frame_ms\t%.1f\n",
      g_screen.first_frame_s >= 0 ? (g_screen.first_frame_s - g_screen.start_s) * 1e3 : -1.0);
  std::fprintf(f, "presents\t%lld\n", static_cast<long long>(g_screen.presents));
}

}  // namespace host

// The page's events, between the emulation's waits.
PAGE_EXPORT(web_key_code) char* web_key_code() {
  return host::g_screen.key_code;
}
// A keydown or keyup, its DOM code in web_key_code(); true: the page keeps
// the browser from acting on it.
PAGE_EXPORT(web_key) bool web_key(bool released, bool repeat, bool ctrl, bool alt, bool meta) {
  if (!host::g_screen.open) return false;
  host::g_screen.key_code[host::kKeyCodeBytes - 1] = '\0';
  return host::OnKey({released, repeat, ctrl, alt, meta});
}
PAGE_EXPORT(web_pointer) void web_pointer(bool in_picture) {
  if (host::g_screen.open) host::OnPointer(in_picture);
}
// The page's pause button; whether the show is held.
PAGE_EXPORT(web_pause) void web_pause() {
  if (!host::g_screen.closed) host::ScreenTogglePause(host::g_screen.keys);
}
PAGE_EXPORT(web_paused) bool web_paused() {
  return host::LiveClockPaused();
}
PAGE_EXPORT(web_blur) void web_blur() {
  if (host::g_screen.open) host::OnBlur();
}
// At each of the browser's animation frames; false once the screen is closed.
PAGE_EXPORT(web_animation_frame) bool web_animation_frame() {
  return !host::g_screen.open || host::OnAnimationFrame();
}
