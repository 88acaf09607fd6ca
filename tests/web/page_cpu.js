// SPDX-License-Identifier: GPL-2.0-or-later
// The page's CPU in the lens scene beside the browser's own floor, for the
// notes (no test). Debian's chromium, headless, software compositing, a
// 960x720 viewport; the floor is a bare page that puts a 320x200 picture into
// a canvas drawn as large (960x720) at every refresh, with putImageData as
// the page does; "floor+sound" is the same page playing silence through an
// AudioWorklet at the page's latency (what a sound output alone costs).
// Each measurement is a fresh browser: SECONDS of the lens scene (or of the
// floor) after a second to settle; the whole browser's CPU (every process
// under it) and its renderer's main thread's, both from /proc, in percent of
// a core, and the tab's main-thread busy time (its tasks' wall time, which a
// loaded machine stretches). Prints each run and the medians.
//   node tests/web/page_cpu.js [RUNS] [SECONDS] [DIR] [QUERY]
//   (defaults: 5 runs, 5 s, build-web, no query; QUERY e.g. ?mute)
"use strict";
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
const kFloorPage = `<!doctype html>
<html><head><meta charset="utf-8"><link rel="icon" href="data:,"><style>
html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
canvas { position: absolute; left: 0; top: 0; width: 960px; height: 720px; image-rendering: pixelated; }
</style></head><body><canvas width="320" height="200"></canvas><script>
"use strict";
const context = document.querySelector("canvas").getContext("2d");
const picture = new ImageData(320, 200);
const words = new Uint32Array(picture.data.buffer);
let frame = 0;
function draw() {
  // A picture that changes at every refresh, as the lens scene's does.
  frame += 1;
  for (let i = 0; i < words.length; ++i) words[i] = 0xff000000 | ((i + frame) * 2654435761 >>> 8);
  context.putImageData(picture, 0, 0);
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
window.floorReady = true;
// With ?sound, silence through an AudioWorklet from the first key on.
addEventListener("keydown", () => {
  if (!location.search.includes("sound") || window.sound) return;
  window.sound = new AudioContext({ latencyHint: "interactive" });
  const code = "registerProcessor('silence', class extends AudioWorkletProcessor " +
               "{ process(i, o) { o[0][0].fill(0); return true; } });";
  window.sound.audioWorklet.addModule(URL.createObjectURL(new Blob([code], { type: "text/javascript" })))
    .then(() => {
      new AudioWorkletNode(window.sound, "silence", { numberOfInputs: 0, outputChannelCount: [1] })
        .connect(window.sound.destination);
      window.soundPlaying = true;
    });
});
</script></body></html>`;

function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, "http://x").pathname.replace(/^\/$/, "/index.html");
    if (name === "/floor.html") return res.writeHead(200, { "Content-Type": "text/html" }).end(kFloorPage);
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file)) return res.writeHead(404).end();
    res.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// CPU seconds of the browser and every process under it, and of each
// renderer's main thread (Linux's /proc).
function cpuSeconds(root) {
  const ticks = 100;  // USER_HZ
  const seconds = (stat) => {
    const fields = stat.replace(/^.*\) /, "").split(" ");
    return { ppid: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / ticks };
  };
  const stats = fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d)).flatMap((pid) => {
    try {
      const s = seconds(fs.readFileSync(`/proc/${pid}/stat`, "utf8"));
      const renderer = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer");
      const main = renderer ? seconds(fs.readFileSync(`/proc/${pid}/task/${pid}/stat`, "utf8")).cpu : 0;
      return [{ pid: Number(pid), ...s, renderer, main }];
    } catch (e) {
      return [];
    }
  });
  const tree = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const s of stats) if (!tree.has(s.pid) && tree.has(s.ppid)) { tree.add(s.pid); grew = true; }
  }
  const inTree = stats.filter((s) => tree.has(s.pid));
  return {
    whole: inTree.reduce((sum, s) => sum + s.cpu, 0),
    mains: Object.fromEntries(inTree.filter((s) => s.renderer).map((s) => [s.pid, s.main])),
  };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// One measurement in a fresh browser: { browser, main } in percent of a core.
async function measure(origin, which, seconds, query) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "intro-page-cpu-"));
  const args = [
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--no-first-run", "--disable-quic", "--disable-gpu",
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                           headless: true, args, defaultViewport: { width: 960, height: 720 } });
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    page.on("pageerror", (e) => errors.push(String(e)));
    let extra = {};
    if (which.startsWith("floor")) {
      await page.goto(origin + (which === "floor" ? "/floor.html" : "/floor.html?sound"));
      await page.waitForFunction(() => window.floorReady);
      await page.keyboard.press("Space");
      if (which !== "floor") await page.waitForFunction(() => window.soundPlaying);
    } else {
      await page.goto(origin + "/" + query);
      await page.waitForFunction(() => intro.state === "ready", { timeout: 30e3 });
      await page.keyboard.press("Space");
      await page.waitForFunction(() => intro.lensScene === 1, { timeout: 120e3, polling: 50 });
    }
    await sleep(1000);
    const before = await page.metrics();
    const cpuBefore = cpuSeconds(browser.process().pid);
    await sleep(seconds * 1000);
    const after = await page.metrics();
    const cpuAfter = cpuSeconds(browser.process().pid);
    const wall = after.Timestamp - before.Timestamp;
    // The page's renderer: the one whose main thread worked the most.
    const mainCpu = Math.max(...Object.entries(cpuAfter.mains).map(([pid, cpu]) => cpu - (cpuBefore.mains[pid] || 0)));
    if (which === "page") {
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => intro.state === "ended", { timeout: 120e3, polling: 100 });
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => intro.figures, { timeout: 30e3, polling: 50 });
      const figures = Object.fromEntries((await page.evaluate(() => intro.figures)).trim().split("\n").map((l) => l.split("\t")));
      extra = { program: Number(figures.lens_cpu_percent), presents: Number(figures.presents) };
    }
    if (errors.length) throw new Error(`${which}: console errors: ${errors.join("; ")}`);
    return {
      browser: 100 * (cpuAfter.whole - cpuBefore.whole) / wall,
      main: 100 * mainCpu / wall,
      busy: 100 * (after.TaskDuration - before.TaskDuration) / wall,
      ...extra,
    };
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

(async () => {
  const [runs = "5", seconds = "5", dir = path.resolve(__dirname, "../../build-web"), query = ""] = process.argv.slice(2);
  const server = await serve(path.resolve(dir));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const results = { floor: [], "floor+sound": [], page: [] };
  const line = (r) => `browser ${r.browser.toFixed(1)} % of a core, main thread ${r.main.toFixed(1)} % ` +
                      `(busy ${r.busy.toFixed(1)} %)` + (r.program !== undefined ? `, program ${r.program.toFixed(1)} %` : "");
  for (let i = 0; i < Number(runs); ++i) {
    for (const which of Object.keys(results)) {
      const r = await measure(origin, which, Number(seconds), query);
      results[which].push(r);
      console.log(`run ${i + 1} ${which}: ${line(r)}`);
    }
  }
  server.close();
  for (const [which, rs] of Object.entries(results)) {
    const m = {};
    for (const key of Object.keys(rs[0])) m[key] = median(rs.map((r) => r[key]));
    console.log(`${which.padEnd(11)} median of ${rs.length}: ${line(m)}`);
  }
})().catch((e) => {
  console.error(`page_cpu: ${e.message}`);
  process.exit(1);
});
