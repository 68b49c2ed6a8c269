// The browser build's figures for docs/performance.md: the site's size gzip'd, the first frame after
// the page script starts, the frame rate in mission 34's fight, and where a frame's time goes.
//   taskset -c 0,1 node web/bench.js [--mission N] [--runs N] [--size WxH] [--query Q] [--settings TOML]
//                                         [--start-only]
// (two cores, as the goal is set). Mission 34 is reached as a player reaches it: the node build's
// autoplay clears missions 0 to 33 on a new save, the save goes into the fresh profile's IndexedDB
// before the page opens, and the page is played from the menu.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const b = require("./tests/browser.js");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const arg = (name, fallback) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
};
const mission = Number(arg("mission", "34"));
const runs = Number(arg("runs", "3"));
const [width, height] = arg("size", "1280x720").split("x").map(Number);
const query = arg("query", "");
// a settings file for the profile, e.g. '[graphics]\npreset = "low"\nresolution = "70%"'
const settings = arg("settings", "").replace(/\\n/g, "\n");
const start_only = process.argv.includes("--start-only");  // the first frame alone
const save = mission > 0 ? b.cleared_save(`0-${mission - 1}`) : null;

// The window's frame times (`?timing`): the columns its first line names, the frames after the
// mission's first ones (a line the game is still writing is left out).
function timing_rows(text) {
  const lines = text.split("\n");
  const names = lines[0].split(" ");
  return lines.slice(1, -1).filter((l) => l && !l.startsWith("#")).map((l) => l.split(" ").map(Number))
    .filter((r) => r.length === names.length && r.every(Number.isFinite))
    .map((r) => Object.fromEntries(names.map((n, i) => [n, r[i]])));
}

// The CPU time each kind of the browser's processes has used so far, in ms (the GPU process runs the
// software renderer, the renderer runs the page and the game): on a shared machine a frame's CPU time
// moves less with the other work than its wall time does.
function cpu_ms(browser) {
  const ticks = 100;  // the kernel's clock ticks a second (getconf CLK_TCK)
  const root = browser.process().pid;
  const kids = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      kids.set(Number(name), { ppid: Number(f[1]), ms: ((Number(f[11]) + Number(f[12])) * 1000) / ticks });
    } catch {}
  }
  const out = { gpu: 0, renderer: 0, other: 0 };
  const mine = (pid) => { for (let p = pid; p > 1; p = kids.get(p)?.ppid ?? 0) if (p === root) return true; return false; };
  for (const [pid, k] of kids) {
    if (!mine(pid)) continue;
    let type = "other";
    try {
      const m = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, "utf8"));
      if (m && m[1] === "gpu-process") type = "gpu";
      else if (m && m[1] === "renderer") type = "renderer";
    } catch {}
    out[type] += k.ms;
  }
  return out;
}

// Frames a second the display compositor drew and swapped (with the page's frame in them) between
// the page's two marks of the fight, from a trace.
function shown_rate(trace) {
  const events = trace.traceEvents || trace;
  const mark = (name) => events.find((e) => e.name === name)?.ts;
  const t0 = mark("commando-fight-start"), t1 = mark("commando-fight-end");
  if (t0 === undefined || t1 === undefined) return NaN;
  const swaps = events.filter((e) => e.name === "Display::DrawAndSwap" && e.ph === "X" && e.ts >= t0 && e.ts < t1).length;
  return swaps / ((t1 - t0) / 1e6);
}

async function session(url, timing) {
  const browser = await b.launch(b.fresh_profile(), { width, height });
  try {
    const files = {};
    if (save) files["commando/save.db"] = save;
    if (settings) files["config/commando/settings.toml"] = settings;
    if (Object.keys(files).length) await b.put_files(browser, url, files);
    const params = [query, timing ? "timing" : ""].filter(Boolean).join("&");
    // A player's browser is open before the page is: its own start (the GPU process's too) is over.
    await sleep(Number(arg("settle", "3000")));
    const opening = cpu_ms(browser);
    const { page, log } = await b.open(browser, url + (params ? "?" + params : ""), { width, height });
    await b.until(page, "the first frame", () => window.Module && Module.commandoFirstFrame > 0);
    const opened = cpu_ms(browser);
    const start_cpu = Object.fromEntries(Object.keys(opened).map((k) => [k, opened[k] - opening[k]]));
    const marks = await page.evaluate(() => ({ first: Module.commandoFirstFrame - Module.commandoScriptStart,
                                               ...(Module.commandoMarks || {}) }));
    if (start_only) return { marks, start_cpu, fps: NaN, shown: NaN, cpu: null, frame: null, picked: "-" };
    for (const name of ["btnPlay", `btnLevel${mission}`, "btnStart", "btnBattle", "btnSkip"]) await b.press(page, name);
    await sleep(1500);
    // The browser's display compositor's own record of the frames it put on the screen, beside the
    // page's count of its animation frames: a frame the page made but the browser never showed would
    // not count there.
    await page.tracing.start({ categories: ["viz", "blink.user_timing"] });
    const before = cpu_ms(browser);
    const { fps, frames } = await page.evaluate(() => new Promise((resolve) => {
      let n = 0;
      const t0 = performance.now();
      performance.mark("commando-fight-start");
      const tick = () => {
        if (performance.now() - t0 < 5000) return ++n, requestAnimationFrame(tick);
        performance.mark("commando-fight-end");
        resolve({ fps: n / ((performance.now() - t0) / 1000), frames: n });
      };
      requestAnimationFrame(tick);
    }));
    const after = cpu_ms(browser);
    const shown = shown_rate(JSON.parse(Buffer.from(await page.tracing.stop()).toString()));
    const cpu = Object.fromEntries(Object.keys(after).map((k) => [k, (after[k] - before[k]) / frames]));
    let frame = null;
    if (timing) {
      const rows = timing_rows(await page.evaluate(() => new TextDecoder().decode(FS.readFile("/timing.txt")))).slice(-240);
      frame = {};
      for (const k of Object.keys(rows[0] || {})) frame[k] = rows.reduce((a, r) => a + r[k], 0) / rows.length;
    }
    const picked = log.map((l) => /graphics: (.*)$/.exec(l)).filter(Boolean).map((m) => m[1]).pop();
    return { marks, start_cpu, fps, shown, cpu, frame, picked };
  } finally {
    await browser.close();
  }
}

const median = (xs) => [...xs].sort((a, c) => a - c)[Math.floor(xs.length / 2)];

(async () => {
  let total = 0;
  for (const f of ["commando.wasm", "commando.data", "commando.js"]) {
    const body = fs.readFileSync(path.join(b.site, f));
    const gz = zlib.gzipSync(body, { level: 9 }).length;
    total += gz;
    console.log(`${f}: ${body.length} bytes, ${gz} gzip'd`);
  }
  console.log(`gzip'd together: ${(total / 1e6).toFixed(2)} MB`);
  const server = await b.serve(b.site, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  try {
    const firsts = [], rates = [];
    for (let i = 0; i < runs; ++i) {
      const r = await session(url, false);
      firsts.push(r.marks.first);
      rates.push(r.fps);
      const marks = Object.entries(r.marks).filter(([k]) => k !== "first").map(([k, v]) => `${k} ${v.toFixed(0)}`).join(", ");
      const c = r.start_cpu;
      console.log(`run ${i + 1}: first frame ${r.marks.first.toFixed(0)} ms after the page script${marks ? ` (${marks})` : ""}` +
                  ` (CPU until then: renderer ${c.renderer.toFixed(0)} ms, GPU process ${c.gpu.toFixed(0)} ms, other ${c.other.toFixed(0)} ms), ` +
                  `mission ${mission} fight ${r.fps.toFixed(1)} fps at ${width}x${height} (${r.shown.toFixed(1)} shown), graphics ${r.picked}` +
                  (r.cpu ? `; CPU a frame: GPU process ${r.cpu.gpu.toFixed(1)} ms, renderer ${r.cpu.renderer.toFixed(1)} ms, ` +
                           `other ${r.cpu.other.toFixed(1)} ms` : ""));
    }
    console.log(`median: first frame ${median(firsts).toFixed(0)} ms, mission ${mission} fight ${median(rates).toFixed(1)} fps`);
    if (start_only) return;
    const { frame: f } = await session(url, true);
    console.log(`step: ${f.step_ms.toFixed(3)} ms of ${f.frame_ms.toFixed(2)} ms a frame (${(100 * f.step_ms / f.frame_ms).toFixed(2)} %)`);
    console.log(`frame, waited for: world ${f.world_ms.toFixed(2)} ms (shadow ${f.shadow_ms.toFixed(2)}, opaque ${f.opaque_ms.toFixed(2)}, ` +
                `sky ${f.sky_ms.toFixed(2)}), the rest of the draw ${(f.draw_ms - f.world_ms).toFixed(2)} ms, present ${f.present_ms.toFixed(2)} ms`);
  } finally {
    server.close();
  }
})();
