// The browser build's figures for docs/performance.md: the site's size gzip'd, the first frame after
// the page script starts, the frame rate in a mission fight, and the game step's share of the frame.
//   taskset -c 0,1 node web/bench.js     (two cores, as the goal is set)
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const b = require("./tests/browser.js");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function press(page, name) {
  const w = await (await b.until(page, name, (n) => {
    if (!window.Module || !Module.calledRun) return false;
    const p = JSON.parse(Module.UTF8ToString(Module._commando_probe()));
    return p && p.buttons.find((x) => x.name === n);
  }, 60000, name)).jsonValue();
  await page.mouse.click(w.x, w.y);
}

async function session(url, timing) {
  const browser = await b.launch(b.fresh_profile());
  try {
    const { page } = await b.open(browser, url + (timing ? "?timing" : ""), { width: 1280, height: 720 });
    await b.until(page, "the first frame", () => window.Module && Module.commandoFirstFrame > 0);
    const first = await page.evaluate(() => Module.commandoFirstFrame - Module.commandoScriptStart);
    for (const name of ["btnPlay", "btnLevel0", "btnStart", "btnBattle", "btnSkip"]) await press(page, name);
    await sleep(1500);
    const frames = await page.evaluate(() => new Promise((resolve) => {
      let n = 0;
      const t0 = performance.now();
      const tick = () => (performance.now() - t0 < 5000 ? (++n, requestAnimationFrame(tick)) : resolve(n / ((performance.now() - t0) / 1000)));
      requestAnimationFrame(tick);
    }));
    let share = null;
    if (timing) {
      const text = await page.evaluate(() => new TextDecoder().decode(FS.readFile("/timing.txt")));
      const rows = text.split("\n").slice(1).filter((l) => l && !l.startsWith("#")).map((l) => l.split(" ").map(Number));
      const tail = rows.slice(-240);
      const sum = (i) => tail.reduce((a, r) => a + r[i], 0);
      share = { frame_ms: sum(0) / tail.length, step_ms: sum(1) / tail.length, share: sum(1) / sum(0) };
    }
    return { first, fps: frames, share };
  } finally {
    await browser.close();
  }
}

(async () => {
  for (const f of ["commando.wasm", "commando.data", "commando.js"]) {
    const body = fs.readFileSync(path.join(b.site, f));
    console.log(`${f}: ${body.length} bytes, ${zlib.gzipSync(body, { level: 9 }).length} gzip'd`);
  }
  const server = await b.serve(b.site, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  try {
    for (let i = 0; i < 3; ++i) {
      const plain = await session(url, false);
      console.log(`run ${i + 1}: first frame ${plain.first.toFixed(0)} ms after the page script, mission 0 fight ${plain.fps.toFixed(1)} fps`);
    }
    const timed = await session(url, true);
    console.log(`step: ${timed.share.step_ms.toFixed(3)} ms of ${timed.share.frame_ms.toFixed(2)} ms a frame (${(100 * timed.share.share).toFixed(2)} %)`);
  } finally {
    server.close();
  }
})();
