// The page's canvas and keys, on the page's only thread: the browser calls
// in between the emulation's waits (html5.h's callbacks), so nothing here
// needs a lock.
#include "host/web/web_screen.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <bitset>
#include <memory>
#include <vector>

#include "host/live/key_map.h"
#include "host/live/key_policy.h"
#include "host/live/live_clock.h"
#include "host/live/live_screenshot.h"
#include "host/live/presenter.h"
#include "host/picture/text_screen.h"
#include "host/web/dom_key_codes.h"
#include "pc/vga.h"

namespace host {
namespace {

constexpr size_t kScanQueueBytes = 256;
constexpr int kStartPollMs = 20;
constexpr int kHidEscape = 0x29;
constexpr int kHidF = 0x09;
constexpr int kHidF11 = 0x44;
constexpr int kHidF12 = 0x45;
const char* const kWindow = EMSCRIPTEN_EVENT_TARGET_WINDOW;

struct WebScreenState {
  bool started = false;
  bool show_ended = false;
  bool dismissed = false;
  bool closed = false;
  KeyPolicyState keys;
  std::bitset<kHidUsageCount> down_on_pc;  // keys whose make code the PC has had
  uint8_t scan_bytes[kScanQueueBytes] = {};
  uint64_t scan_written = 0;
  uint64_t scan_read = 0;
  std::unique_ptr<LiveFrame> shown = std::make_unique<LiveFrame>();
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kTextScreenPixels);
  bool cursor_visible = true;
  bool dirty = false;
  double start_s = -1;  // the click or key that started the show
  double first_frame_s = -1;
  double page_first_frame_ms = -1;  // since navigation
  int64_t presents = 0;
};
WebScreenState g_screen;

// clang-format off
EM_JS(void, page_show_pixels, (const uint32_t* rgba, int width, int height), {
  const canvas = Module.canvas;
  if (canvas.width != width || canvas.height != height) {
    canvas.width = width;
    canvas.height = height;
  }
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  canvas.getContext("2d").putImageData(new ImageData(bytes, width, height), 0, 0);
});
EM_JS(double, page_now_ms, (), { return performance.now(); });
EM_JS(void, page_started, (), { Module.onShowStarted(); });
EM_JS(void, page_ended, (), { Module.onShowEnded(); });
EM_JS(void, page_toggle_fullscreen, (), {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (document.documentElement.requestFullscreen) {
    document.documentElement.requestFullscreen().catch(() => {});
  }
});
EM_JS(bool, page_autostart, (), { return !!Module.introAutostart; });
EM_JS(void, page_ready, (), { Module.onReady(); });
// Whether the page's sound output (if it has one) has finished loading.
EM_JS(bool, page_sound_ready, (), { return !Module.introAudio || Module.introAudio.ready(); });
// clang-format on

void PushScanByte(uint8_t byte) {
  if (g_screen.scan_written - g_screen.scan_read >= kScanQueueBytes) return;
  g_screen.scan_bytes[g_screen.scan_written++ % kScanQueueBytes] = byte;
}

void SendKey(int hid_usage, bool released) {
  if (hid_usage <= 0 || hid_usage >= kHidUsageCount) return;
  const auto usage = static_cast<size_t>(hid_usage);
  // A key pressed before the show started has no make code to end.
  if (released && !g_screen.down_on_pc.test(usage)) return;
  g_screen.down_on_pc.set(usage, !released);
  uint8_t bytes[2];
  const int n = ScanBytes(PcKeyForHidUsage(hid_usage), released, bytes);
  for (int i = 0; i < n; ++i) PushScanByte(bytes[i]);
}

// The PC would never see these keys come up once the page has lost focus.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
  for (int usage = 0; usage < kHidUsageCount; ++usage)
    if (g_screen.down_on_pc.test(static_cast<size_t>(usage))) SendKey(usage, true);
  return false;
}

void Start() {
  g_screen.started = true;
  g_screen.start_s = MonotonicSeconds();
  page_started();
}

// RGB as the canvas takes it: red, green, blue, alpha in memory order.
void ToCanvasOrder(uint32_t* pixels, int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    pixels[i] = 0xFF000000u | (p & 0x0000FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
  }
}

void Draw() {
  int width = 0, height = 0;
  FramePixels(*g_screen.shown, g_screen.cursor_visible, g_screen.pixels.data(), &width, &height);
  ToCanvasOrder(g_screen.pixels.data(), width * height);
  page_show_pixels(g_screen.pixels.data(), width, height);
  ++g_screen.presents;
  if (g_screen.first_frame_s < 0) g_screen.first_frame_s = MonotonicSeconds();
  g_screen.dirty = false;
}

EM_BOOL OnAnimationFrame(double, void*) {
  if (g_screen.closed) return false;
  if (g_screen.page_first_frame_ms < 0) g_screen.page_first_frame_ms = page_now_ms();
  if (!g_screen.started) return true;
  const pc::EmuTime now = LiveWallNow();
  if (PresenterTake(now, g_screen.shown.get())) g_screen.dirty = true;
  const bool cursor = CursorBlinkVisible(now);
  if (cursor != g_screen.cursor_visible && g_screen.shown->mode == pc::kModeText03h)
    g_screen.dirty = true;
  g_screen.cursor_visible = cursor;
  if (g_screen.dirty && g_screen.shown->time != kNoFrame) Draw();
  return true;
}

void Carry(KeyAction action, int hid_usage, bool released) {
  switch (action) {
    case KeyAction::kPassToPc:
      SendKey(hid_usage, released);
      break;
    case KeyAction::kToggleFullscreen:
      page_toggle_fullscreen();
      break;
    case KeyAction::kDismiss:
      g_screen.dismissed = true;
      break;
    case KeyAction::kScreenshot:    // the browser's own keys
    case KeyAction::kVideoCapture:  // a video file is the window's
    case KeyAction::kBreak:         // a break is closing the tab
    case KeyAction::kNothing:
      break;
  }
}

// F is the page's own key for full screen, as Alt+Enter is the window's.
bool IsFullscreenKey(const EmscriptenKeyboardEvent& e, int hid_usage) {
  return hid_usage == kHidF && !e.ctrlKey && !e.altKey && !e.metaKey;
}

// The browser keeps its own combinations (Ctrl or Cmd with a key, F11, F12).
bool LeaveToBrowser(const EmscriptenKeyboardEvent& e, int hid_usage) {
  return e.ctrlKey || e.metaKey || hid_usage == kHidF11 || hid_usage == kHidF12;
}

EM_BOOL OnKey(int event_type, const EmscriptenKeyboardEvent* e, void*) {
  if (g_screen.closed) return false;
  const int usage = HidUsageForDomCode(e->code);
  if (usage == 0) return false;
  const bool released = event_type == EMSCRIPTEN_EVENT_KEYUP;
  if (!released && IsFullscreenKey(*e, usage)) {
    g_screen.keys.held_by_host.set(static_cast<size_t>(usage));
    if (!e->repeat) page_toggle_fullscreen();
    return true;
  }
  if (!g_screen.started) {
    // Esc gives a page no leave to play sound; neither does a modifier alone.
    if (!released && usage != kHidEscape && !(usage >= kHidLeftCtrl && usage <= kHidRightGui))
      Start();
    return !LeaveToBrowser(*e, usage);
  }
  HostKey key;
  key.hid_usage = usage;
  key.released = released;
  key.repeat = e->repeat;
  key.ctrl = e->ctrlKey;
  key.alt = e->altKey;
  g_screen.keys.show_ended = g_screen.show_ended;
  Carry(DecideKey(g_screen.keys, key), usage, released);
  return !LeaveToBrowser(*e, usage);
}

void OnPointer() {
  if (g_screen.closed) return;
  if (!g_screen.started) {
    Start();
  } else if (g_screen.show_ended) {
    g_screen.dismissed = true;
  }
}

EM_BOOL OnClick(int, const EmscriptenMouseEvent*, void*) {
  OnPointer();
  return false;
}

EM_BOOL OnTouchEnd(int, const EmscriptenTouchEvent*, void*) {
  OnPointer();
  return false;
}

void Listen(bool on) {
  emscripten_set_keydown_callback(kWindow, nullptr, true, on ? OnKey : nullptr);
  emscripten_set_keyup_callback(kWindow, nullptr, true, on ? OnKey : nullptr);
  emscripten_set_click_callback(kWindow, nullptr, true, on ? OnClick : nullptr);
  emscripten_set_touchend_callback(kWindow, nullptr, true, on ? OnTouchEnd : nullptr);
  emscripten_set_blur_callback(kWindow, nullptr, true, on ? OnBlur : nullptr);
}

}  // namespace

void WebScreenOpen() {
  Listen(true);
  emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
}

void WebScreenWaitForStart(bool now) {
  page_ready();
  if (now || page_autostart()) Start();
  while (!g_screen.started || !page_sound_ready()) emscripten_sleep(kStartPollMs);
}

bool WebScreenTakeScanByte(uint8_t* byte) {
  if (g_screen.scan_read == g_screen.scan_written) return false;
  *byte = g_screen.scan_bytes[g_screen.scan_read++ % kScanQueueBytes];
  return true;
}

void WebScreenShowEnded() {
  g_screen.show_ended = true;
  page_ended();
}

bool WebScreenDismissed() {
  return g_screen.dismissed;
}

void WebScreenClose() {
  if (g_screen.closed) return;
  g_screen.closed = true;
  Listen(false);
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
