// SPDX-License-Identifier: GPL-2.0-or-later
// The web page in Debian's chromium (headless), served from 127.0.0.1:
// the frame-pace run against the native golden file (held by a pause on
// its way), and the live show started with a key, Esc in the lens scene,
// the end screen, sound that reached the output, and playing again without
// a reload; a phone's taps; the page's controls and the pause.
//   node --test tests/web/page.test.js   (after scripts/web.sh)
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const top = path.resolve(__dirname, "../..");
const pageDir = process.env.INTRO_WEB_DIR || path.join(top, "build-web");
const golden = path.join(top, "tests/intro/golden_show.tsv");
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
// How long the live test stays in the lens scene (longer for measuring).
const lensSeconds = Number(process.env.INTRO_WEB_LENS_SECONDS || 3);
const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

let server, origin, browser, profile;

function serve() {
  server = http.createServer((req, res) => {
    const name = new URL(req.url, "http://x").pathname.replace(/^\/$/, "/index.html");
    const file = path.join(pageDir, path.normalize(name));
    if (!file.startsWith(pageDir + path.sep) || !fs.existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => {
    origin = `http://127.0.0.1:${server.address().port}`;
    resolve();
  }));
}

before(async () => {
  assert.ok(fs.existsSync(path.join(pageDir, "intro.wasm")), `no page in ${pageDir}: run scripts/web.sh`);
  await serve();
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "intro-web-profile-"));
  const args = [
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--no-first-run", "--disable-quic", `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

// A page whose console errors and uncaught exceptions are kept; `setUp`
// prepares the tab (a phone's screen) before it loads.
async function openPage(query, beforeLoad, setUp) {
  const page = await browser.newPage();
  if (setUp) await setUp(page);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("requestfailed", (r) => errors.push(`request failed: ${r.url()}`));
  await page.goto(origin + "/" + query);
  return { page, errors };
}

// CPU seconds of the browser and every process under it (Linux's /proc).
function browserCpuSeconds() {
  const ticks = 100;  // USER_HZ
  const stats = fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d)).flatMap((pid) => {
    try {
      const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").replace(/^.*\) /, "").split(" ");
      return [{ pid: Number(pid), ppid: Number(fields[1]), cpu: Number(fields[11]) + Number(fields[12]) }];
    } catch (e) {
      return [];
    }
  });
  const tree = new Set([browser.process().pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const s of stats) if (!tree.has(s.pid) && tree.has(s.ppid)) { tree.add(s.pid); grew = true; }
  }
  return stats.filter((s) => tree.has(s.pid)).reduce((sum, s) => sum + s.cpu, 0) / ticks;
}

// The anonymous memory (heap, the programs' memories) of the largest of the
// browser's renderer processes, in bytes: with one page open, that page's.
function rendererMemoryBytes() {
  const tree = new Set([browser.process().pid]);
  const procs = fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d)).flatMap((pid) => {
    try {
      const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
      const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8");
      return [{
        pid: Number(pid),
        ppid: Number(/^PPid:\s+(\d+)/m.exec(status)[1]),
        renderer: cmdline.includes("--type=renderer"),
        bytes: 1024 * Number((/^RssAnon:\s+(\d+) kB/m.exec(status) || [0, 0])[1]),
      }];
    } catch (e) {
      return [];
    }
  });
  for (let grew = true; grew;) {
    grew = false;
    for (const p of procs) if (!tree.has(p.pid) && tree.has(p.ppid)) { tree.add(p.pid); grew = true; }
  }
  return Math.max(0, ...procs.filter((p) => p.renderer && tree.has(p.pid)).map((p) => p.bytes));
}

function figuresOf(text) {
  return Object.fromEntries(text.trim().split("\n").map((l) => l.split("\t")));
}

// The picture as the page shows it (a hash of its PNG), once the page has
// drawn `frames` more animation frames.
async function canvasPixels(page, frames = 3) {
  await page.evaluate((n) => new Promise((r) => { const f = () => (--n > 0 ? requestAnimationFrame(f) : r()); f(); }), frames + 1);
  const png = await page.evaluate(() => canvas.toDataURL());
  return require("node:crypto").createHash("sha256").update(png).digest("hex").slice(0, 16);
}

test("the frame-pace run draws every frame of the native golden run, a pause or not", { timeout: 90e3 }, async () => {
  // Held for 5 s, as the pause button holds it, at the run's first turn
  // of the page's (the whole run takes well under a second): it hands over
  // no hashes meanwhile, and then the very same ones.
  const pauseAtFirstTurn = () => {
    const instantiate = WebAssembly.instantiate;
    WebAssembly.instantiate = function (...args) {
      const made = instantiate.apply(this, args);
      made.then(() => setTimeout(() => intro.pause()));
      return made;
    };
  };
  const { page, errors } = await openPage("?pace=frame&esc-after-frames=300", pauseAtFirstTurn);
  await page.waitForFunction(() => intro.paused, { timeout: 30e3 });
  await new Promise((r) => setTimeout(r, 5000));
  assert.strictEqual(await page.evaluate(() => intro.frameCheck), null, "the run went on while paused");
  await page.evaluate(() => intro.pause());
  await page.waitForFunction(() => intro.frameCheck !== null || ["exited", "failed"].includes(intro.state),
                             { timeout: 80e3, polling: 200 });
  const run = await page.evaluate(() => ({ lines: intro.frameCheck, exitCode: intro.exitCode }));
  await page.close();
  assert.deepStrictEqual(errors, []);
  assert.ok(run.lines, "the run handed over no hashes");
  const expected = fs.readFileSync(golden, "utf8").trim().split("\n");
  const actual = run.lines.trim().split("\n");
  assert.strictEqual(actual.length, expected.length, "number of frames and the music line");
  const differing = expected.flatMap((line, i) => (line === actual[i] ? [] : [`line ${i}: expected ${line}, got ${actual[i]}`]));
  assert.deepStrictEqual(differing.slice(0, 5), []);
});

test("the live show starts on a key, ends on Esc in the lens scene and plays again", { timeout: 300e3 }, async () => {
  const { page, errors } = await openPage("");
  await page.waitForFunction(() => intro.state === "ready", { timeout: 30e3 });
  const start = await page.evaluate(() => ({
    paint: intro.pagePaintMs,
    navigation: performance.getEntriesByType("paint").map((e) => [e.name, e.startTime]),
  }));
  await page.keyboard.press("Space");
  await page.waitForFunction(() => intro.lensScene === 1, { timeout: 120e3, polling: 50 });

  // The tab's main-thread work, and the whole browser's CPU, in the lens.
  const before = await page.metrics();
  const cpuBefore = browserCpuSeconds();
  await new Promise((r) => setTimeout(r, lensSeconds * 1000));
  const during = await page.metrics();
  const wall = during.Timestamp - before.Timestamp;
  const lens = {
    main_thread_busy: ((during.TaskDuration - before.TaskDuration) / wall).toFixed(3),
    browser_cpu: ((browserCpuSeconds() - cpuBefore) / wall).toFixed(3),
  };

  // A hidden tab holds the emulated clock; back in front it goes on from
  // where it stood, with no burst of catch-up frames (no lag to make up).
  const other = await browser.newPage();
  await other.bringToFront();
  const hidden = await page.evaluate(() => document.hidden);
  await new Promise((r) => setTimeout(r, 2000));
  await page.bringToFront();
  await other.close();
  assert.ok(hidden, "the show's tab was not hidden behind the other one");

  await page.keyboard.down("Escape");
  await new Promise((r) => setTimeout(r, 200));
  await page.keyboard.up("Escape");
  await page.waitForFunction(() => intro.state === "ended", { timeout: 120e3, polling: 100 });
  const screen = await page.evaluate(() => [canvas.width, canvas.height]);
  assert.deepStrictEqual(screen, [720, 400], "the end screen is text mode");
  // Every dot of the 720-dot screen gets a column of its own: at 800x600
  // it is drawn 720 wide, not 640 (where "them" read "then").
  await page.setViewport({ width: 800, height: 600 });
  const shown = await page.evaluate(() => [canvas.style.width, canvas.style.height]);
  assert.deepStrictEqual(shown, ["720px", "540px"]);

  // A key at the end screen plays the show again, in the same page.
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => intro.runs === 2 && intro.state === "playing", { timeout: 30e3 });
  const result = await page.evaluate(() => ({ figures: intro.figures, exitCode: intro.exitCode }));
  await page.close();

  assert.deepStrictEqual(errors, []);
  assert.strictEqual(result.exitCode, 0);
  const figures = figuresOf(result.figures || "");
  assert.ok(Number(figures.audio_nonsilent_samples) > 0, "no sound reached the output");
  assert.ok(Number(figures.largest_lag_ms) < 250, `the clock fell ${figures.largest_lag_ms} ms behind`);
  console.log(JSON.stringify({ start, lens, figures }, null, 1));
});

test("animation frames held to 30 a second keep the sound flowing", { timeout: 120e3 }, async () => {
  // As a browser saving power does: every other frame of the display is left out.
  const halfFrames = () => {
    const next = window.requestAnimationFrame.bind(window);
    let skip = false;
    window.requestAnimationFrame = (f) => next(function frame(t) { skip = !skip; if (skip) next(frame); else f(t); });
  };
  const { page, errors } = await openPage("", halfFrames);
  await page.waitForFunction(() => intro.state === "ready", { timeout: 30e3 });
  await page.keyboard.press("Space");
  await page.waitForFunction(() => intro.lensScene === 1, { timeout: 120e3, polling: 50 });
  await new Promise((r) => setTimeout(r, 2000));
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => intro.state === "ended", { timeout: 120e3, polling: 100 });
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => intro.runs === 2, { timeout: 30e3, polling: 100 });
  const figures = figuresOf(await page.evaluate(() => intro.figures || ""));
  await page.close();
  assert.deepStrictEqual(errors, []);
  assert.ok(Number(figures.audio_nonsilent_samples) > 0, "no sound reached the output");
  // Writes handed over after their time (a page's thread that stalls for
  // 120 ms once a second makes some 30 in this run).
  assert.ok(Number(figures.opl_late_writes) < 5, `${figures.opl_late_writes} writes came late`);
});

test("without AudioWorklet the sound goes through a ScriptProcessorNode", { timeout: 120e3 }, async () => {
  const noWorklet = () => Object.defineProperty(BaseAudioContext.prototype, "audioWorklet", { get: () => undefined });
  const { page, errors } = await openPage("?esc-after-frames=20", noWorklet);
  await page.waitForFunction(() => intro.state === "ready", { timeout: 30e3 });
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => intro.state === "ended", { timeout: 100e3, polling: 100 });
  await page.mouse.click(10, 10);  // a click at the end screen plays again
  await page.waitForFunction(() => intro.runs === 2, { timeout: 10e3 });
  const figures = figuresOf(await page.evaluate(() => intro.figures || ""));
  await page.close();
  assert.deepStrictEqual(errors, []);
  assert.strictEqual(figures.audio_output, "ScriptProcessorNode");
  assert.ok(Number(figures.audio_nonsilent_samples) > 0, "no sound reached the output");
});

test("an output rate the chip cannot serve: the show goes on silently, saying so", { timeout: 120e3 }, async () => {
  const rate = () => Object.defineProperty(BaseAudioContext.prototype, "sampleRate", { get: () => 500000 });
  const { page, errors } = await openPage("?esc-after-frames=20", rate);
  await page.waitForFunction(() => intro.state === "ready", { timeout: 30e3 });
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => intro.state === "ended", { timeout: 100e3, polling: 100 });
  await page.close();
  assert.deepStrictEqual(errors, ["vitreous: no sound (output rate 500000 Hz)"]);
});

test("options the page cannot honour end the program with a message", { timeout: 60e3 }, async () => {
  const cases = [
    ["?no-such-option", /vitreous: unknown option 'no-such-option'/],
    ["?record=rec", /--record is not available in the page/],
    ["?video=x.avi", /--video is not available in the page/],
    ["?headless", /--headless is not available in the page/],
    ["?esc-after-frames=many", /vitreous: esc-after-frames takes/],
    ["?esc-at=1%00", /vitreous: esc-at takes .* not '1%00'/],
    ["?pace=machine&pace=frame", /vitreous: pace is given twice/],
    ["?dac=loud", /vitreous: dac takes on or off, not 'loud'/],
  ];
  for (const [query, message] of cases) {
    const { page, errors } = await openPage(query);
    await page.waitForFunction(() => intro.state === "exited", { timeout: 30e3 });
    const run = await page.evaluate(() => ({ exitCode: intro.exitCode, line: line.textContent }));
    await page.close();
    assert.strictEqual(run.exitCode, 64, query);  // EX_USAGE
    assert.ok(errors.some((e) => message.test(e)), `${query}: ${JSON.stringify(errors)}`);
    assert.match(run.line, message, `${query}: the page shows the program's message`);
  }
  // Options the page has are taken by the program and the page alike.
  const { page, errors } = await openPage("?mute=1&pace=machine&dac=on");
  await page.waitForFunction(() => intro.state === "ready", { timeout: 30e3 });
  await page.close();
  assert.deepStrictEqual(errors, []);
});

test("opened from the disk, the page says that it has to be served", { timeout: 60e3 }, async () => {
  const page = await browser.newPage();
  await page.goto("file://" + path.join(pageDir, "index.html"));
  await page.waitForFunction(() => ["failed", "exited"].includes(intro.state), { timeout: 30e3 });
  const said = await page.evaluate(() => line.textContent);
  await page.close();
  assert.match(said, /could not be loaded: opened from the disk .*must be served .*python3 -m http\.server.*open vitreous\.html beside it/, said);
});

test("each play frees the one before it", { timeout: 300e3 }, async () => {
  const { page, errors } = await openPage("?esc-after-frames=1&mute");
  const session = await page.target().createCDPSession();
  // The programs whose memory survives a collection of garbage.
  const memories = async () => {
    await session.send("HeapProfiler.collectGarbage");
    await page.waitForFunction(() => intro.programsAlive === 1, { timeout: 10e3, polling: 50 }).catch(() => {});
    return page.evaluate(() => intro.programsAlive);
  };
  await page.waitForFunction(() => intro.state === "ready", { timeout: 30e3 });
  await page.keyboard.press("Enter");
  const kPlays = 20;
  const alive = [], heapMb = [], rendererMb = [];
  for (let play = 1; play <= kPlays; ++play) {
    await page.waitForFunction(() => intro.state === "ended", { timeout: 100e3, polling: 100 });
    alive.push(await memories());
    heapMb.push(((await page.metrics()).JSHeapUsedSize / 1e6).toFixed(2));
    rendererMb.push((rendererMemoryBytes() / 1e6).toFixed(1));
    if (play < kPlays) {
      await page.keyboard.press("Enter");
      await page.waitForFunction((n) => intro.runs === n + 1, { timeout: 30e3 }, play);
    }
  }
  await page.close();
  console.log(JSON.stringify({ plays: kPlays, memories_alive: alive, js_heap_mb: heapMb, renderer_mb: rendererMb }));
  assert.deepStrictEqual(errors, []);
  // At each end screen only the play on screen holds a memory.
  assert.deepStrictEqual(alive, new Array(kPlays).fill(1));
  // And the renderer is back where it was: after the last play it holds
  // little more than at its lowest since the fifth (the browser still gives
  // back some of its own memory over the first plays), far less than one
  // play that kept its memory, or the 1.6 MB of each that the page once
  // kept, would add.
  const lowestMb = Math.min(...rendererMb.slice(4).map(Number));
  const growthMb = Number(rendererMb[kPlays - 1]) - lowestMb;
  assert.ok(growthMb < 8, `the renderer grew ${growthMb.toFixed(1)} MB after its lowest (${lowestMb} MB)`);
});

test("on a phone, taps start the show, end the lens scene and play again", { timeout: 150e3 }, async () => {
  const phone = puppeteer.KnownDevices["Pixel 5"];
  for (const landscape of [false, true]) {
    const viewport = landscape
      ? { ...phone.viewport, width: phone.viewport.height, height: phone.viewport.width, isLandscape: true }
      : phone.viewport;
    const { page, errors } = await openPage("?mute", null, (p) => p.emulate({ ...phone, viewport }));
    await page.waitForFunction(() => intro.state === "ready", { timeout: 30e3 });
    // Portrait: the picture a band across the screen; landscape: upright.
    const box = await page.evaluate(() => {
      const r = canvas.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2, left: r.left, top: r.top };
    });
    const beside = landscape ? { x: box.left / 2, y: box.y } : { x: box.x, y: box.top / 2 };
    assert.ok(beside.x >= 1 && beside.y >= 1, `no room beside the picture (${JSON.stringify(box)})`);
    await page.touchscreen.tap(box.x, box.y);
    await page.waitForFunction(() => intro.lensScene === 1, { timeout: 120e3, polling: 50 });
    // A tap beside the picture is no Esc: the lens scene goes on for the
    // 60 animation frames (about a second) until the tap on it.
    await page.touchscreen.tap(beside.x, beside.y);
    await page.evaluate(() => new Promise((r) => { let n = 60; const f = () => (--n > 0 ? requestAnimationFrame(f) : r()); f(); }));
    await page.touchscreen.tap(box.x, box.y);
    await page.waitForFunction(() => intro.state === "ended", { timeout: 60e3, polling: 100 });
    await page.touchscreen.tap(box.x, box.y);
    await page.waitForFunction(() => intro.runs === 2 && intro.state === "playing", { timeout: 30e3 });
    const figures = figuresOf(await page.evaluate(() => intro.figures || ""));
    await page.close();
    const how = landscape ? "landscape" : "portrait";
    assert.deepStrictEqual(errors, [], how);
    assert.ok(Number(figures.lens_seconds) > 0.5, `${how}: the lens scene lasted ${figures.lens_seconds} s`);
  }
});

// The figures of a run that has ended: its end screen dismissed.
async function endedFigures(page) {
  await page.waitForFunction(() => intro.state === "ended", { timeout: 120e3, polling: 100 });
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => intro.runs === 2, { timeout: 30e3, polling: 100 });
  return figuresOf(await page.evaluate(() => intro.figures || ""));
}

test("the controls: full screen, sound, volume kept, pause, by keyboard and by pointer", { timeout: 150e3 }, async () => {
  const { page, errors } = await openPage("");
  await page.waitForFunction(() => intro.state === "ready", { timeout: 30e3 });
  await page.keyboard.press("Space");
  await page.waitForFunction(() => intro.lensScene === 1, { timeout: 120e3, polling: 50 });
  const gain = () => page.evaluate(() => audio.gain.gain.value);
  await page.waitForFunction(() => audio.gain, { timeout: 10e3 });

  // The keyboard alone: Tab shows the controls and goes into them, Enter
  // presses the one in focus (and reaches no program), Esc leaves them.
  await page.keyboard.press("Tab");
  await page.waitForFunction(() => intro.controls === "shown" && document.activeElement.id === "full");
  for (let i = 0; i < 3; ++i) await page.keyboard.press("Tab");
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), "pause");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => intro.paused);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => !intro.paused);
  await page.keyboard.press("Escape");
  assert.ok(await page.evaluate(() => document.activeElement === document.body), "the focus stayed in the controls");
  assert.strictEqual(await page.evaluate(() => intro.state), "playing", "the program took a control's key");

  await page.mouse.move(200, 200);
  await page.waitForFunction(() => intro.controls === "shown");
  await page.click("#full");
  await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5e3 });
  await page.click("#full");
  await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5e3 });

  assert.strictEqual(await gain(), 1);
  await page.click("#sound");
  assert.strictEqual(await gain(), 0);
  await page.click("#sound");
  assert.strictEqual(await gain(), 1);
  await page.$eval("#volume", (v) => { v.value = "0.25"; v.dispatchEvent(new Event("input")); });
  assert.strictEqual(await gain(), 0.25);

  await page.click("#pause");
  await page.waitForFunction(() => intro.paused);
  const held = await canvasPixels(page);
  assert.strictEqual(await page.title(), "Vitreous (paused)");
  // Held: ten animation frames later the lens has not moved.
  assert.strictEqual(await canvasPixels(page, 10), held, "the picture moved while paused");
  await page.click("#pause");
  await page.waitForFunction(() => !intro.paused);
  assert.notStrictEqual(await canvasPixels(page, 10), held, "the picture stood still after the pause");
  assert.strictEqual(await page.title(), "Vitreous");

  // Kept for the next visit: the sound's switch and volume.
  // A key after a click on a control is the program's again: Esc.
  await page.click("#sound");
  await page.keyboard.press("Escape");
  const figures = await endedFigures(page);
  await page.close();
  const again = await openPage("");
  await again.page.waitForFunction(() => intro.state === "ready", { timeout: 30e3 });
  const kept = await again.page.evaluate(() => [$("sound").textContent, $("volume").value]);
  await again.page.evaluate(() => localStorage.clear());
  await again.page.close();
  assert.deepStrictEqual(kept, ["sound off", "0.25"]);
  assert.deepStrictEqual(errors.concat(again.errors), []);
  assert.strictEqual(figures.opl_late_writes, "0");
});

test("Pause holds picture and music for 5 s in the lens scene; hidden controls cover nothing", { timeout: 150e3 }, async () => {
  // The lens scene's Esc after 600 of its frames, whatever comes between.
  const kLensFrames = 600;
  const { page, errors } = await openPage(`?esc-after-frames=${kLensFrames}`);
  await page.waitForFunction(() => intro.state === "ready", { timeout: 30e3 });
  await page.keyboard.press("Space");
  await page.waitForFunction(() => intro.lensScene === 1, { timeout: 120e3, polling: 50 });
  await page.keyboard.press("Pause");
  await page.waitForFunction(() => intro.paused);
  assert.strictEqual(await page.title(), "Vitreous (paused)");
  const pausedAt = Date.now();
  const held = await canvasPixels(page);

  // The controls over the held picture, then 3 s after the pointer's last
  // movement gone without a trace.
  await page.mouse.move(300, 300);
  const movedAt = Date.now();
  await page.waitForFunction(() => intro.controls === "shown");
  const shown = await page.screenshot();
  await page.waitForFunction(() => intro.controls === "hidden", { timeout: 10e3 });
  await new Promise((r) => setTimeout(r, Math.max(0, movedAt + 3000 - Date.now())));
  const hidden = await page.screenshot();
  await page.evaluate(() => { bar.style.display = "none"; });
  const bare = await page.screenshot();
  await page.evaluate(() => { bar.style.display = ""; });
  assert.ok(!shown.equals(bare), "the controls did not show");
  assert.ok(hidden.equals(bare), "the hidden controls left something on the screen");

  await new Promise((r) => setTimeout(r, Math.max(0, pausedAt + 5000 - Date.now())));
  assert.strictEqual(await canvasPixels(page), held, "the picture moved while paused");
  // Any key goes on, and only goes on: the program never sees this Esc.
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !intro.paused);
  assert.notStrictEqual(await canvasPixels(page, 10), held, "the picture stood still after the pause");
  const figures = await endedFigures(page);
  await page.close();
  assert.deepStrictEqual(errors, []);
  // The first of the scene's frames is not counted.
  const lensFrames = Math.round(Number(figures.lens_seconds) * 70.086);
  assert.strictEqual(lensFrames, kLensFrames - 1, "the lens scene's frames (the resuming Esc reached the program?)");
  // No write late, none lost on the way to the output or in it.
  assert.deepStrictEqual([figures.opl_late_writes, figures.opl_dropped_writes, figures.opl_output_dropped_writes],
                         ["0", "0", "0"]);
  console.log(JSON.stringify({ paused_lens_run: figures }));
  assert.ok(Number(figures.audio_nonsilent_samples) > 0, "no sound reached the output");
});

test("vitreous.html alone, opened from the disk, plays to the end screen", { timeout: 150e3 }, async () => {
  // Alone in a folder of its own: a file it fetched from beside it would fail.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "intro-web-file-"));
  try {
    fs.copyFileSync(path.join(pageDir, "vitreous.html"), path.join(dir, "vitreous.html"));
    const page = await browser.newPage();
    const errors = [];
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    page.on("pageerror", (e) => errors.push(String(e)));
    page.on("requestfailed", (r) => errors.push(`request failed: ${r.url()}`));
    await page.goto(`file://${dir}/vitreous.html?esc-after-frames=20`);
    await page.waitForFunction(() => intro.state === "ready", { timeout: 30e3 });
    await page.keyboard.press("Enter");
    const figures = await endedFigures(page);
    const requests = await page.evaluate(() => performance.getEntriesByType("resource").map((e) => e.name));
    await page.close();
    assert.deepStrictEqual(errors, []);
    assert.deepStrictEqual(requests.filter((url) => url.startsWith("file:")), []);
    assert.ok(Number(figures.audio_nonsilent_samples) > 0, "no sound reached the output");
    assert.strictEqual(figures.audio_output, "AudioWorklet");
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
