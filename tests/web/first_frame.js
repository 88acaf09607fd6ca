// SPDX-License-Identifier: GPL-2.0-or-later
// The page's start-up figures, for the notes (no test): for each page
// directory given, N loads in Debian's chromium, each started with a key and
// ended at its end screen; prints the median and range of the first frame
// (page_first_frame_ms: the first animation frame of the program's screen,
// from navigation) and of the moment the page is ready for its first key.
//   node tests/web/first_frame.js N DIR...
"use strict";
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, "http://x").pathname.replace(/^\/$/, "/index.html");
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file)) return res.writeHead(404).end();
    res.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const summary = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return `median ${s[Math.floor(s.length / 2)].toFixed(1)} ms (${s[0].toFixed(1)}-${s[s.length - 1].toFixed(1)})`;
};

(async () => {
  const [count, ...dirs] = process.argv.slice(2);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "intro-first-frame-"));
  const args = ["--no-first-run", `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args });
  const results = dirs.map(() => ({ first: [], ready: [] }));
  for (let i = 0; i < Number(count); ++i) {
    for (const [d, dir] of dirs.entries()) {
      const server = await serve(path.resolve(dir));
      const page = await browser.newPage();
      await page.goto(`http://127.0.0.1:${server.address().port}/?esc-after-frames=1&mute`);
      await page.waitForFunction(() => intro.state === "ready", { timeout: 30e3, polling: 5 });
      results[d].ready.push(await page.evaluate(() => performance.now()));
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => intro.state === "ended", { timeout: 100e3, polling: 50 });
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => intro.figures, { timeout: 30e3, polling: 50 });
      const figures = await page.evaluate(() => intro.figures);
      results[d].first.push(Number(/page_first_frame_ms\t([\d.]+)/.exec(figures)[1]));
      await page.close();
      server.close();
    }
  }
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
  for (const [d, dir] of dirs.entries())
    console.log(`${dir}: first frame ${summary(results[d].first)}; ready ${summary(results[d].ready)}`);
})();
