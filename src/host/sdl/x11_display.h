// SPDX-License-Identifier: GPL-2.0-or-later
// What the window needs to know of X11 beyond SDL: whether the display can
// have a GPU behind it, and losing the display under a running window (the X
// server gone, the connection killed by xkill, the window destroyed by
// another client). Left to Xlib, a lost display ends the process on the spot
// through exit(), from whichever thread met it, with nothing of the run
// finished.
#pragma once

struct SDL_Window;

namespace host {

// False when the window's X server offers no direct rendering (DRI2, DRI3)
// and no NVIDIA GLX: OpenGL there is always drawn by the CPU (Xvfb, VNC).
// True for a display that is not X11's.
bool DisplayMayHaveGpu(SDL_Window* window);

// True when this thread's current OpenGL context is drawn by the CPU, as
// the rasterizer itself answers GLX_MESA_query_renderer's "accelerated"
// (Mesa's llvmpipe does; SDL describes its renderer on it just as on a
// GPU). False where nobody says so: not X11, no such extension.
bool OpenGlDrawnByCpu(SDL_Window* window);

// Called once, on the display thread, with the reason in a few words.
using DisplayLostHandler = void (*)(const char* why);

// Takes over Xlib's handlers for a failed request and for a broken
// connection (SDL's x11 driver; the call after SDL's video has started).
// After a failed request the thread goes on; after a broken connection
// Xlib cannot go on, so the thread that met it is held for good once the
// handler has returned, and the program must end from another thread.
void WatchForDisplayLoss(DisplayLostHandler handler);

}  // namespace host
