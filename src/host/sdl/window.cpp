// The display thread: SDL's window, renderer and events. It presents the
// newest emulated frame due at each refresh (vsync where the display offers
// it, otherwise paced to the display's refresh rate by sleeping).
#include "host/sdl/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/live/frame_paint.h"
#include "host/live/key_map.h"
#include "host/live/key_policy.h"
#include "host/live/live_clock.h"
#include "host/live/live_screenshot.h"
#include "host/live/presenter.h"
#include "host/picture/text_screen.h"
#include "host/sdl/sdl_scale_map.h"
#include "host/sdl/x11_display.h"
#include "host/video/live_video.h"
#include "pc/machine.h"

namespace host {
namespace {

constexpr int kAssumedRefreshHz = 60;
constexpr size_t kScanQueueBytes = 256;
constexpr std::chrono::milliseconds kStopWait{500};
// Until the first frame is on screen the thread looks for it this often
// rather than once a refresh.
constexpr pc::EmuTime kFirstFramePoll_ps = pc::kPsPerSecond / 1000;

// kConnected: the window exists; the emulation may start while the thread
// sets up how it draws (kRunning). kLost: the display went away under the
// thread, which may be held inside Xlib for good (x11_display.h); nobody
// waits for it any more.
enum class ThreadState { kPending, kConnected, kRunning, kFailed, kEnded, kLost };

struct WindowState {
  std::thread thread;
  std::mutex state_lock;
  std::condition_variable state_changed;
  ThreadState state = ThreadState::kPending;
  std::string start_error;
  std::atomic<bool> quit{false};
  std::atomic<bool> show_ended{false};
  std::atomic<bool> dismissed{false};
  // Scan code bytes, display thread to emulation thread.
  uint8_t scan_bytes[kScanQueueBytes] = {};
  std::atomic<uint64_t> scan_written{0};
  std::atomic<uint64_t> scan_read{0};
  std::atomic<bool> display_lost{false};
  // Figures: the display thread keeps its own and hands them over under
  // state_lock; these two change afterwards (read at any time, even of a
  // thread that never ends).
  WindowFigures figures;
  std::atomic<double> first_frame_wall_s{-1};
  std::atomic<int64_t> presents{0};
};
WindowState g_window;

// What the display thread holds. The picture goes through a renderer where
// a GPU scales it; without one the thread paints the window's own pixels
// (the same picture SDL's software renderer would make, at a fraction of its
// cost: SDL scales pixel by pixel through a generic blitter).
struct Display {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* graphics = nullptr;  // 320x200
  SDL_Texture* text = nullptr;      // 720x400
  bool paints_surface = false;
  SDL_Surface* surface = nullptr;  // the window's pixels; null after a resize
  PictureRect picture{};
  bool surface_fresh = false;  // borders not yet sent to the display
  FramePainter painter;
  std::unique_ptr<LiveFrame> shown = std::make_unique<LiveFrame>();
  std::vector<uint32_t> rgb = std::vector<uint32_t>(kTextScreenPixels);
  KeyPolicyState keys;
  bool fullscreen = false;
  bool dirty = true;
  bool cursor_visible = true;
  pc::EmuTime refresh_ps = pc::kPsPerSecond / kAssumedRefreshHz;
  pc::EmuTime last_vblank = 0;
  WindowFigures figures;  // the thread's own, handed over by ReportState
};

void PushScanByte(uint8_t byte) {
  const uint64_t written = g_window.scan_written.load(std::memory_order_relaxed);
  if (written - g_window.scan_read.load(std::memory_order_acquire) >= kScanQueueBytes) return;
  g_window.scan_bytes[written % kScanQueueBytes] = byte;
  g_window.scan_written.store(written + 1, std::memory_order_release);
}

void SendKey(SDL_Scancode code, bool released) {
  uint8_t bytes[2];
  const int n = ScanBytes(PcKeyForHidUsage(code), released, bytes);
  for (int i = 0; i < n; ++i) PushScanByte(bytes[i]);
}

// The window's surface in 0x00RRGGBB (the usual X11 visual) with its borders
// black, and the scale maps for its picture. False when the surface is of
// another kind.
bool TakeSurface(Display& d) {
  d.surface = SDL_GetWindowSurface(d.window);
  if (!d.surface) return false;
  const SDL_PixelFormat* f = d.surface->format;
  if (f->BytesPerPixel != 4 || f->Rmask != 0xFF0000 || f->Gmask != 0xFF00 || f->Bmask != 0xFF) {
    d.surface = nullptr;
    return false;
  }
  SDL_FillRect(d.surface, nullptr, 0);
  d.picture = FitPicture(d.surface->w, d.surface->h);
  const char* error = nullptr;
  ScaleMap& graphics = d.painter.graphics;
  ScaleMap& text = d.painter.text;
  if (!SdlScaleMap(pc::kScreenWidth, pc::kScreenHeight, d.picture, &graphics, &error))
    graphics =
        CentredScaleMap(pc::kScreenWidth, pc::kScreenHeight, d.picture.width, d.picture.height);
  if (!SdlScaleMap(kTextScreenWidthPixels, kTextScreenHeightPixels, d.picture, &text, &error))
    text = CentredScaleMap(kTextScreenWidthPixels, kTextScreenHeightPixels, d.picture.width,
                           d.picture.height);
  ForgetPainted(d.painter);
  d.surface_fresh = true;
  return true;
}

void PaintSurface(Display& d) {
  if (!d.surface && !TakeSurface(d)) return;
  PaintDamage damage;
  if (d.shown->time != kNoFrame && d.picture.width > 0 && d.picture.height > 0) {
    const int pitch_pixels = d.surface->pitch / static_cast<int>(sizeof(uint32_t));
    uint32_t* top_left = static_cast<uint32_t*>(d.surface->pixels) +
                         static_cast<ptrdiff_t>(d.picture.y) * pitch_pixels + d.picture.x;
    damage = PaintFrame(d.painter, *d.shown, d.cursor_visible, top_left, pitch_pixels);
  }
  if (d.surface_fresh) {
    SDL_UpdateWindowSurface(d.window);
    d.surface_fresh = false;
  } else if (damage.width > 0) {
    // Only what changed goes to the display (in the lens scene, the lens).
    const SDL_Rect changed{d.picture.x + damage.x, d.picture.y + damage.y, damage.width,
                           damage.height};
    SDL_UpdateWindowSurfaceRects(d.window, &changed, 1);
  }
}

void RenderPicture(Display& d) {
  SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
  SDL_RenderClear(d.renderer);
  if (d.shown->time != kNoFrame) {
    int width = 0, height = 0;
    FramePixels(*d.shown, d.cursor_visible, d.rgb.data(), &width, &height);
    SDL_Texture* texture = width == pc::kScreenWidth ? d.graphics : d.text;
    SDL_UpdateTexture(texture, nullptr, d.rgb.data(), width * static_cast<int>(sizeof(uint32_t)));
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(d.renderer, &out_w, &out_h);
    const PictureRect fit = FitPicture(out_w, out_h);
    const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
    SDL_RenderCopy(d.renderer, texture, nullptr, &target);
  }
  SDL_RenderPresent(d.renderer);
}

void Draw(Display& d) {
  if (d.paints_surface) {
    PaintSurface(d);
  } else {
    RenderPicture(d);
  }
  d.last_vblank = LiveWallNow();
  g_window.presents.fetch_add(1, std::memory_order_relaxed);
  if (d.shown->time != kNoFrame && g_window.first_frame_wall_s.load() < 0)
    g_window.first_frame_wall_s.store(MonotonicSeconds());
  d.dirty = false;
}

void Carry(Display& d, KeyAction action, SDL_Scancode code, bool released) {
  switch (action) {
    case KeyAction::kPassToPc:
      SendKey(code, released);
      break;
    case KeyAction::kToggleFullscreen:
      d.fullscreen = !d.fullscreen;
      SDL_SetWindowFullscreen(d.window, d.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      d.dirty = true;
      break;
    case KeyAction::kScreenshot:
      if (const ScreenshotOutcome shot = SaveScreenshot(*d.shown, d.cursor_visible); !shot.written)
        std::fprintf(stderr, "intro: Ctrl+F5: %s\n", shot.failure.c_str());
      break;
    case KeyAction::kVideoCapture:
      LiveVideoToggle();
      break;
    case KeyAction::kBreak:
      pc::RequestBreak();
      break;
    case KeyAction::kDismiss:
      g_window.dismissed.store(true);
      break;
    case KeyAction::kNothing:
      break;
  }
}

void OnKey(Display& d, const SDL_KeyboardEvent& key) {
  HostKey host_key;
  host_key.hid_usage = key.keysym.scancode;
  host_key.released = key.type == SDL_KEYUP;
  host_key.repeat = key.repeat != 0;
  host_key.ctrl = key.keysym.mod & KMOD_CTRL;
  host_key.alt = key.keysym.mod & KMOD_ALT;
  d.keys.show_ended = g_window.show_ended.load();
  Carry(d, DecideKey(d.keys, host_key), key.keysym.scancode, host_key.released);
}

void OnClose(Display& d) {
  d.keys.show_ended = g_window.show_ended.load();
  Carry(d, DecideClose(d.keys), SDL_SCANCODE_UNKNOWN, false);
}

void HandleEvent(Display& d, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      OnClose(d);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) OnClose(d);
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) d.surface = nullptr;
      d.surface_fresh = true;
      d.dirty = true;  // exposed, resized, restored: draw again
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      OnKey(d, e.key);
      break;
    default:
      break;
  }
}

void ReportState(ThreadState state, const std::string& error, const WindowFigures* figures) {
  std::lock_guard<std::mutex> hold(g_window.state_lock);
  if (figures) g_window.figures = *figures;
  // A lost display stays lost.
  if (g_window.state == ThreadState::kLost) return;
  g_window.state = state;
  g_window.start_error = error;
  g_window.state_changed.notify_all();
}

// The display thread, from inside Xlib: the window cannot be shown any more,
// so the run ends as a break does, with every output finished.
void OnDisplayLost(const char* why) {
  std::fprintf(stderr, "intro: the window is gone (%s)\n", why);
  g_window.display_lost.store(true);
  ReportState(ThreadState::kLost, why, nullptr);
  pc::RequestBreak();
}

// Whether the current OpenGL context is rendered in software (Mesa's
// llvmpipe and softpipe call themselves so).
bool OpenGlRunsOnTheCpu() {
  constexpr unsigned kGlRenderer = 0x1F01;
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!SDL_GL_GetCurrentContext() || !get_string) return false;
  const char* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
  if (!name) return false;
  const std::string renderer = name;
  return renderer.find("llvmpipe") != std::string::npos ||
         renderer.find("softpipe") != std::string::npos ||
         renderer.find("Software Rasterizer") != std::string::npos;
}

// The display's refresh rate, for pacing the thread without vsync.
bool MeasureRefresh(Display& d) {
  SDL_DisplayMode mode;
  int refresh_hz = kAssumedRefreshHz;
  if (SDL_GetWindowDisplayMode(d.window, &mode) == 0 && mode.refresh_rate > 0)
    refresh_hz = mode.refresh_rate;
  d.figures.refresh_hz = refresh_hz;
  d.refresh_ps = pc::kPsPerSecond / refresh_hz;
  return true;
}

// SDL's video and the window, not yet drawn in.
bool OpenWindow(Display& d, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  d.figures.video_started_s = MonotonicSeconds();
  const bool driver_chosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
  // Without a server SDL falls back to drawing nowhere; that is no window.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && !driver_chosen) {
    *error = "cannot reach the display server";
    return false;
  }
  if (driver == "x11") WatchForDisplayLoss(OnDisplayLost);
  d.window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kWindowWidthPixels, kWindowHeightPixels, SDL_WINDOW_RESIZABLE);
  if (!d.window) {
    *error = SDL_GetError();
    return false;
  }
  d.figures.window_created_s = MonotonicSeconds();
  return true;
}

// How the window is drawn: a renderer on the GPU, else the window's own
// pixels, else SDL's software renderer.
bool OpenPicture(Display& d, std::string* error) {
  // Where no GPU can be, starting OpenGL only to find it drawn by the CPU
  // costs a tenth of a second.
  if (DisplayMayHaveGpu(d.window))
    d.renderer =
        SDL_CreateRenderer(d.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (d.renderer && OpenGlRunsOnTheCpu()) {
    // A rasterizer on the CPU costs several times what painting the window's
    // pixels does.
    SDL_DestroyRenderer(d.renderer);
    d.renderer = nullptr;
  }
  if (!d.renderer) {
    if (TakeSurface(d)) {
      d.paints_surface = true;
      d.figures.renderer = "window surface";
      d.figures.renderer_ready_s = MonotonicSeconds();
      return MeasureRefresh(d);
    }
    d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!d.renderer) {
    *error = SDL_GetError();
    return false;
  }
  d.graphics = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 pc::kScreenWidth, pc::kScreenHeight);
  d.text = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                             kTextScreenWidthPixels, kTextScreenHeightPixels);
  if (!d.graphics || !d.text) {
    *error = SDL_GetError();
    return false;
  }
  d.figures.renderer_ready_s = MonotonicSeconds();
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(d.renderer, &info) == 0) {
    d.figures.renderer = info.name;
    // The software renderer takes the flag but cannot wait for the display.
    d.figures.vsync =
        (info.flags & SDL_RENDERER_PRESENTVSYNC) && !(info.flags & SDL_RENDERER_SOFTWARE);
  }
  return MeasureRefresh(d);
}

void CloseDisplay(Display& d) {
  if (d.text) SDL_DestroyTexture(d.text);
  if (d.graphics) SDL_DestroyTexture(d.graphics);
  if (d.renderer) SDL_DestroyRenderer(d.renderer);
  if (d.window) SDL_DestroyWindow(d.window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void DisplayLoop(Display& d) {
  bool titled_recording = false;
  while (!g_window.quit.load() && !g_window.display_lost.load()) {
    const pc::EmuTime started = LiveWallNow();
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(d, e);
    if (LiveVideoRecording() != titled_recording) {
      titled_recording = !titled_recording;
      SDL_SetWindowTitle(d.window, titled_recording ? kRecordingWindowTitle : kWindowTitle);
    }
    // With vsync the coming refresh is seen one refresh after the last one
    // (never further off than a refresh: the clock's zero moves once).
    pc::EmuTime refresh_time = started;
    if (d.figures.vsync)
      refresh_time = std::clamp(d.last_vblank + d.refresh_ps, started, started + d.refresh_ps);
    if (PresenterTake(refresh_time, d.shown.get())) d.dirty = true;
    const bool cursor = CursorBlinkVisible(refresh_time);
    if (cursor != d.cursor_visible && d.shown->mode == pc::kModeText03h) d.dirty = true;
    d.cursor_visible = cursor;
    if (d.dirty) Draw(d);
    // Without a present to wait on, wait for the next refresh here.
    const bool first_shown = d.shown->time != kNoFrame;
    LiveSleepUntil(std::min(started, LiveWallNow()) +
                   (first_shown ? d.refresh_ps : kFirstFramePoll_ps));
  }
}

void DisplayThread() {
  Display d;
  std::string error;
  if (!OpenWindow(d, &error)) {
    if (g_window.display_lost.load()) return;
    CloseDisplay(d);
    SDL_Quit();  // nothing else of SDL has started yet
    ReportState(ThreadState::kFailed, error, &d.figures);
    return;
  }
  ReportState(ThreadState::kConnected, {}, &d.figures);
  if (!OpenPicture(d, &error)) {
    // The run has begun by now: it ends as a break, with its outputs whole.
    if (g_window.display_lost.load()) return;
    std::fprintf(stderr, "intro: the window cannot show the picture (%s)\n", error.c_str());
    pc::RequestBreak();
    CloseDisplay(d);
    ReportState(ThreadState::kEnded, {}, &d.figures);
    return;
  }
  Draw(d);
  d.figures.window_shown_s = MonotonicSeconds();
  ReportState(ThreadState::kRunning, {}, &d.figures);
  DisplayLoop(d);
  // What is left of a lost display is not touched again.
  if (g_window.display_lost.load()) return;
  CloseDisplay(d);
  ReportState(ThreadState::kEnded, {}, &d.figures);
}

}  // namespace

bool WindowStart(std::string* error) {
  // Hints are set here, before the thread starts: SDL's hints are not safe
  // to change while another thread (the sound's start) reads them.
  // The program's own break handlers stay; SDL would turn SIGINT into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  // The window's own pixels are written by the thread, not by a renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Only the kind of server the environment names is tried (a Wayland
  // library asked for a server that is not there complains on stderr); the
  // user's own choice of SDL driver stands.
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if (!SDL_getenv("SDL_VIDEODRIVER") && !(wayland && *wayland))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // Keys are taken by scan code, never as text: Xlib need not read the
  // locale's table of compose sequences (some 6,000 lines, a third of the
  // window's start).
  setenv("XCOMPOSEFILE", "/dev/null", /*overwrite=*/0);
  g_window.thread = std::thread(DisplayThread);
  std::unique_lock<std::mutex> hold(g_window.state_lock);
  g_window.state_changed.wait(hold, [] { return g_window.state != ThreadState::kPending; });
  if (g_window.state == ThreadState::kConnected || g_window.state == ThreadState::kRunning)
    return true;
  *error = g_window.start_error;
  const bool lost = g_window.state == ThreadState::kLost;
  hold.unlock();
  if (lost) {
    g_window.thread.detach();
  } else {
    g_window.thread.join();
  }
  return false;
}

bool WindowTakeScanByte(uint8_t* byte) {
  const uint64_t read = g_window.scan_read.load(std::memory_order_relaxed);
  if (read == g_window.scan_written.load(std::memory_order_acquire)) return false;
  *byte = g_window.scan_bytes[read % kScanQueueBytes];
  g_window.scan_read.store(read + 1, std::memory_order_release);
  return true;
}

void WindowShowEnded() {
  g_window.show_ended.store(true);
}
bool WindowDismissed() {
  return g_window.dismissed.load();
}

void WindowStop() {
  if (!g_window.thread.joinable()) return;
  g_window.quit.store(true);
  // A present can block while the window is hidden (some compositors hold
  // back the swap); the program's end must not wait on it.
  std::unique_lock<std::mutex> hold(g_window.state_lock);
  const bool ended = g_window.state_changed.wait_for(hold, kStopWait, [] {
    return g_window.state == ThreadState::kEnded || g_window.state == ThreadState::kLost;
  });
  const bool lost = g_window.state == ThreadState::kLost;
  hold.unlock();
  if (lost) {
    g_window.thread.detach();
    return;
  }
  if (ended) {
    g_window.thread.join();
  } else {
    g_window.thread.detach();
  }
}

WindowFigures WindowGetFigures() {
  std::lock_guard<std::mutex> hold(g_window.state_lock);
  WindowFigures f = g_window.figures;
  f.first_frame_wall_s = g_window.first_frame_wall_s.load();
  f.presents = g_window.presents.load();
  return f;
}

}  // namespace host
