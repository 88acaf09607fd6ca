// SPDX-License-Identifier: GPL-2.0-or-later
// The program's half of the page: intro.wasm compiled once, and each run a
// new instance of it with a memory of its own, given what it imports (the
// PAGE_CALLs of host/web, a clock, standard output and error, its end) and
// fed the page's events through its PAGE_EXPORTs. A wait of the program's
// (page_wait, page_wait_frame) puts its call stack aside in its memory
// (Asyncify) and returns to the browser; a timer or the animation frame at
// which the wait ends takes the stack up again where it stood.
"use strict";

const introWasm = WebAssembly.compileStreaming(fetch("intro.wasm"))
  .catch(() => fetch("intro.wasm").then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));

// page: { canvas, onCanvasSize(), audio, query, autostart, print(line), printErr(line),
//   onOptions(framePace, mute), onReady(), onLensScene(), onStarted(),
//   onEnded(), onFrameCheck(lines), onMemory(memory), onExit(code, figures),
//   onFail(what), onPaused(paused), ownsKey(event), toggleFullscreen() }: ownsKey says which
// keys are the page's own (its controls'), not the program's.
// Returns { pause() }: the show holds, or goes on when held.
function runIntro(page) {
  const kWaitStackBytes = 65536;  // web_wait_stack's size
  const kNormal = 0, kUnwinding = 1, kRewinding = 2;
  const kBadFile = 8, kNotSeekable = 70;  // WASI error numbers
  const kEnvironment = "INTRO_LIVE_STATS=/page/figures.tsv";  // host/web/page_figures.h
  let ex = null, waitData = 0, state = kNormal, ended = false;
  let busyMs = 0, busySince = -1;  // time spent in the program: its CPU
  let figures = "";
  let picture = null, context2d = null;
  const pending = { 1: "", 2: "" };
  const listeners = [];
  class Exit { constructor(code) { this.code = code; } }

  const view = () => new DataView(ex.memory.buffer);
  const bytesAt = (at, count) => new Uint8Array(ex.memory.buffer, at, count);
  const textAt = (at, count) => new TextDecoder().decode(bytesAt(at, count));
  const putText = (text, at, capacity) => {
    const bytes = new TextEncoder().encode(text).subarray(0, capacity);
    bytesAt(at, bytes.length).set(bytes);
    return bytes.length;
  };

  function end(code) {
    if (ended) return;
    ended = true;
    for (const [target, type, f] of listeners) target.removeEventListener(type, f);
    for (const fd of [1, 2]) if (pending[fd]) (fd === 1 ? page.print : page.printErr)(pending[fd]);
    page.onExit(code, figures);
  }

  // Every call into the program: its time counted, its end caught.
  function enter(call) {
    if (ended) return undefined;
    const outer = busySince < 0;
    if (outer) busySince = performance.now();
    try {
      return call();
    } catch (e) {
      if (e instanceof Exit) {
        end(e.code);
      } else {
        page.onFail(String(e));
        end(-1);
      }
      return undefined;
    } finally {
      if (outer) {
        busyMs += performance.now() - busySince;
        busySince = -1;
      }
    }
  }

  function resume() {
    enter(() => {
      ex._start();
      // The program came back only to wait (it ends through proc_exit).
      if (state === kUnwinding) {
        ex.asyncify_stop_unwind();
        state = kNormal;
      }
    });
  }

  // The program waits: its stack is put aside, and `later` is given the
  // function that takes it up again.
  function putAside(later) {
    if (state === kRewinding) {
      ex.asyncify_stop_rewind();
      state = kNormal;
      return;
    }
    if (!waitData) waitData = ex.web_wait_stack();
    const v = view();
    v.setUint32(waitData, waitData + 8, true);
    v.setUint32(waitData + 4, waitData + 8 + kWaitStackBytes, true);
    ex.asyncify_start_unwind(waitData);
    state = kUnwinding;
    later(() => {
      if (ended) return;
      ex.asyncify_start_rewind(waitData);
      state = kRewinding;
      resume();
    });
  }

  // A wait for an animation frame ends at the frame before which its time
  // comes, ahead of drawing it: what the program offers up to the next frame
  // is then ready for it. A tab that hides ends the wait at once (hidden, a
  // page has no animation frames). Frames that come seldom (a browser that
  // holds them to 30 a second to save power) are not waited for: the wait
  // is then the timer's, as is a frame's that comes kLateFrameMs late, so
  // that the sound keeps flowing.
  const kLongestFrameMs = 17, kLateFrameMs = 4;
  let lastFrameMs = -1, horizonMs = -1;  // the frame at hand, and the next one's time
  let seldomFrames = true;
  let atFrame = null;  // { due, go, timer }
  function goOnAtFrame(late) {
    if (!atFrame || (atFrame.due > horizonMs && !document.hidden && !late)) return;
    const { go, timer } = atFrame;
    atFrame = null;
    clearTimeout(timer);
    go();
  }
  // A timed wait ends sooner when the page has news for the program: an
  // input event, the tab showing or hiding, the sound output loaded.
  let atTimer = null;  // { id, go }
  function news() {
    if (ex) page.onPaused(ex.web_paused());
    goOnAtFrame();
    if (!atTimer) return;
    const { id, go } = atTimer;
    atTimer = null;
    clearTimeout(id);
    go();
  }

  function waitFrame(ms) {
    const due = performance.now() + ms;
    if (state !== kRewinding && due <= horizonMs) return;
    if (seldomFrames) putAside((go) => setTimeout(go, ms));
    else putAside((go) => { atFrame = { due, go, timer: setTimeout(goOnAtFrame, ms + kLateFrameMs, true) }; });
  }

  function writeLines(fd, text) {
    const lines = (pending[fd] + text).split("\n");
    pending[fd] = lines.pop();
    for (const line of lines) (fd === 1 ? page.print : page.printErr)(line);
  }

  const audio = page.audio;
  const env = {
    page_query: (at, capacity) => putText(page.query, at, capacity),
    page_options: (framePace, mute) => page.onOptions(!!framePace, !!mute),
    page_wait: (ms) => putAside((go) => { atTimer = { id: setTimeout(() => { atTimer = null; go(); }, ms), go }; }),
    page_wait_frame: waitFrame,
    page_hidden: () => document.hidden,
    page_now_ms: () => performance.now(),
    page_autostart: () => page.autostart,
    page_ready: () => page.onReady(),
    page_sound_ready: () => !audio || audio.ready(),
    page_started: () => page.onStarted(),
    page_lens_scene: () => page.onLensScene(),
    page_ended: () => page.onEnded(),
    page_toggle_fullscreen: () => page.toggleFullscreen(),
    page_show_pixels: (at, width, height) => {
      const canvas = page.canvas;
      if (canvas.width !== width || canvas.height !== height) {
        Object.assign(canvas, { width, height });
        page.onCanvasSize();
      }
      // The picture's place in the memory is the same each time (until the
      // memory grows): one ImageData over it.
      if (!picture || picture.data.buffer !== ex.memory.buffer || picture.at !== at || picture.width !== width) {
        picture = new ImageData(new Uint8ClampedArray(ex.memory.buffer, at, width * height * 4), width, height);
        picture.at = at;
      }
      // Opaque: the compositor need not blend the canvas over the page.
      if (!context2d) context2d = canvas.getContext("2d", { alpha: false });
      context2d.putImageData(picture, 0, 0);
    },
    page_frame_check: (at, count) => page.onFrameCheck(textAt(at, count)),
    page_audio_open: (prebufferMs, dac) => (audio ? audio.open(prebufferMs, dac) : 0),
    page_audio_post: (at, count, samples, leadPs) => audio.post(bytesAt(at, 16 * count).slice().buffer, samples, leadPs),
    page_audio_level_ms: () => audio.takeLevelMs(),
    page_audio_start: () => audio.start(),
    page_audio_hold: () => audio.pause(true),
    page_audio_stop: () => audio.stop(),
    page_audio_figures: (aheadMs, at, capacity) => putText(audio ? audio.figures(aheadMs) : "", at, capacity),
    emscripten_notify_memory_growth: () => {},
  };

  const wasi = {
    proc_exit: (code) => { throw new Exit(code); },
    fd_write: (fd, iovs, count, written) => {
      const v = view();
      let text = "", total = 0;
      for (let i = 0; i < count; ++i) {
        const length = v.getUint32(iovs + 8 * i + 4, true);
        text += textAt(v.getUint32(iovs + 8 * i, true), length);
        total += length;
      }
      if (fd === 3) figures += text;  // host/web/page_figures.h
      else if (fd === 1 || fd === 2) writeLines(fd, text);
      else return kBadFile;
      v.setUint32(written, total, true);
      return 0;
    },
    fd_close: () => 0,
    fd_seek: () => kNotSeekable,
    fd_read: () => kBadFile,
    clock_time_get: (id, precision, at) => {
      // Clock 2 is the process's CPU time: here the time spent in the program.
      const ms = id === 2 ? busyMs + (busySince >= 0 ? performance.now() - busySince : 0)
                          : id === 0 ? Date.now() : performance.now();
      view().setBigUint64(at, BigInt(Math.round(ms * 1e6)), true);
      return 0;
    },
    // The one variable: where the live run writes its figures (fd 3).
    environ_sizes_get: (count, size) => {
      view().setUint32(count, 1, true);
      view().setUint32(size, kEnvironment.length + 1, true);
      return 0;
    },
    environ_get: (pointers, at) => {
      view().setUint32(pointers, at, true);
      bytesAt(at, kEnvironment.length + 1).fill(0);
      putText(kEnvironment, at, kEnvironment.length);
      return 0;
    },
  };

  function listen(target, type, f) {
    target.addEventListener(type, f);
    listeners.push([target, type, f]);
  }

  function onKey(e) {
    if (page.ownsKey(e)) return;
    const code = ex.web_key_code();
    bytesAt(code, 32).fill(0);
    putText(e.code.slice(0, 31), code, 31);
    if (enter(() => ex.web_key(e.type === "keyup", e.repeat, e.ctrlKey, e.altKey, e.metaKey))) e.preventDefault();
    news();
  }

  function onAnimationFrame() {
    const now = performance.now();
    seldomFrames = lastFrameMs < 0 || now - lastFrameMs > kLongestFrameMs + kLateFrameMs;
    horizonMs = seldomFrames ? now : now + now - lastFrameMs;
    lastFrameMs = now;
    goOnAtFrame();
    if (enter(() => ex.web_animation_frame())) requestAnimationFrame(onAnimationFrame);
  }

  introWasm.then((m) => WebAssembly.instantiate(m, { env, wasi_snapshot_preview1: wasi }))
    .then((instance) => {
      ex = instance.exports;
      page.onMemory(ex.memory);
      listen(window, "keydown", onKey);
      listen(window, "keyup", onKey);
      // A click or a tap, once either way; on the picture itself, in the
      // lens scene, it is Esc.
      listen(window, "pointerup", (e) => { enter(() => ex.web_pointer(e.target === page.canvas)); news(); });
      listen(window, "blur", () => enter(() => ex.web_blur()));
      listen(document, "visibilitychange", news);
      if (audio) audio.onLoaded = news;
      requestAnimationFrame(onAnimationFrame);
      resume();
    })
    .catch((e) => {
      console.error("vitreous: cannot load intro.wasm (" + e + ")");
      page.onFail("the intro could not be loaded");
    });
  return { pause() { if (ex) { enter(() => ex.web_pause()); news(); } } };
}
