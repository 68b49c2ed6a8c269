// The page in headless Chromium: it reaches the menu with no WebGL error, and a click on Play and a tap
// on the store's Start do what the console's `press` does (the same buttons come up next, the same
// events are logged).
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const b = require("./browser.js");

const skip = b.missing();
const native = process.env.COMMANDO_NATIVE || path.join(b.root, "build/release/commando");
const shots = path.join(b.root, "build/web/screens");

const probe = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._commando_probe())));
const names = (p) => p.buttons.map((w) => w.name).sort();

// The buttons and logged lines after each press of a console script, from the native command.
function native_presses(presses) {
  const lines = ["load 0", "frame", "wait 2.1"];
  for (const p of presses) lines.push(`press ${p}`, "frame", "buttons", "expect scene 0");
  const file = path.join(fs.mkdtempSync(path.join(require("node:os").tmpdir(), "presses-")), "p.scn");
  fs.writeFileSync(file, lines.join("\n") + "\n");
  const out = execFileSync(native, ["script", file], { encoding: "utf8" });
  // each press: the buttons listed after it (a fresh save's locked missions aside: the page lists only
  // what takes a press), and what it logged before them
  const blocks = out.split("\n").filter((l) => !/^button btnLevel[1-9]/.test(l));
  const result = [];
  let logged = [], buttons = [], listing = false;
  // what a press logged: the lines between the list before it and its own (the first: from the start)
  for (const line of blocks) {
    if (line.startsWith("button ")) {
      buttons.push(line.split(" ")[1]);
      listing = true;
    } else if (listing) {
      result.push({ buttons: buttons.sort(), logged });
      buttons = [];
      logged = line ? [line] : [];
      listing = false;
    } else if (line) {
      logged.push(line);
    }
  }
  if (listing) result.push({ buttons: buttons.sort(), logged });
  return result;
}

async function serve_and_launch(viewport) {
  const server = await b.serve(b.site, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await b.launch(b.fresh_profile(), viewport);
  return { server, url, browser };
}

test("the page reaches the menu, and a click and a tap do what press does", { skip, timeout: 180000 }, async () => {
  fs.mkdirSync(shots, { recursive: true });
  const { server, url, browser } = await serve_and_launch();
  try {
    const { page, log } = await b.open(browser, url, { width: 1280, height: 720, hasTouch: true });
    await b.until(page, "the menu", () => {
      if (!window.Module || !Module.calledRun) return false;
      const p = JSON.parse(Module.UTF8ToString(Module._commando_probe()));
      return p && p.buttons.some((w) => w.name === "btnPlay");
    });
    await page.screenshot({ path: path.join(shots, "menu.png") });
    // (a driver's performance notes are not errors: without a GPU the browser reads the canvas back
    // each frame to composite the page on the CPU, and the driver says that read waits)
    const gl_errors = log.filter((l) => /webgl|gl_invalid|gl error|shader|error/i.test(l) &&
                                        !/GL Driver Message \(OpenGL, Performance,/.test(l));
    assert.deepStrictEqual(gl_errors, [], "the console while reaching the menu");

    const want = native_presses(["btnPlay", "btnLevel0", "btnStart"]);
    const step = async (name, how, wait_for) => {
      const before = log.length;
      const p = await probe(page);
      const w = p.buttons.find((x) => x.name === name);
      assert.ok(w, `${name} is on screen (${names(p).join(" ")})`);
      if (how === "tap") await page.touchscreen.tap(w.x, w.y);
      else await page.mouse.click(w.x, w.y);
      await b.until(page, `${wait_for} after ${name}`, (n) => {
        const q = JSON.parse(Module.UTF8ToString(Module._commando_probe()));
        return q.buttons.some((x) => x.name === n);
      }, 30000, wait_for);
      // the screen settles a frame after the press
      await new Promise((r) => setTimeout(r, 300));
      return { after: await probe(page), logged: log.slice(before).filter((l) => l.startsWith("log: ")).map((l) => l.slice(5)) };
    };
    const play = await step("btnPlay", "click", "btnLevelBack");
    assert.deepStrictEqual(names(play.after), want[0].buttons, "after a click on Play");
    for (const line of want[0].logged.filter((l) => !l.startsWith("ad "))) assert.ok(play.logged.includes(line), `the click logged "${line}"`);
    const level = await step("btnLevel0", "click", "btnStart");
    assert.deepStrictEqual(names(level.after), want[1].buttons, "after a click on mission 0");
    const start = await step("btnStart", "tap", "btnBattle");
    await page.screenshot({ path: path.join(shots, "briefing.png") });
    assert.deepStrictEqual(names(start.after), want[2].buttons, "after a tap on the store's Start");
    for (const line of want[2].logged) assert.ok(start.logged.includes(line), `the tap logged "${line}"`);
    assert.strictEqual((await probe(page)).player.shots, 0, "no shot from a tap");
  } finally {
    await browser.close();
    server.close();
  }
});

// A player who has cleared the campaign (the node build's autoplay, its save put in the profile) opens
// mission 34 from the menu. Its first frames pick the graphics and the resolution on this software
// WebGL: the canvas's drawing buffer takes the picked share of the page's pixels, the page stays its
// size, the buttons still take a click where they are drawn, and the settings file keeps the pick.
test("mission 34 from a cleared save; the picked resolution sizes the canvas", { skip, timeout: 240000 }, async () => {
  const { server, url, browser } = await serve_and_launch();
  try {
    await b.put_files(browser, url, { "commando/save.db": b.cleared_save() });
    const { page, log } = await b.open(browser, url, { width: 1280, height: 720 });
    for (const name of ["btnPlay", "btnLevel34", "btnStart", "btnBattle", "btnSkip"]) await b.press(page, name);
    assert.strictEqual((await probe(page)).scene, 35, "mission 34 is scene 35");
    const picked = await b.until(page, "the settings file with the pick", () => {
      try {
        const text = new TextDecoder().decode(FS.readFile("/save/config/commando/settings.toml"));
        const m = /^resolution = "(\d+)%"/m.exec(text);
        return m && Number(m[1]);
      } catch {
        return false;
      }
    }, 60000).then((h) => h.jsonValue());
    assert.ok(log.some((l) => new RegExp(`resolution ${picked}%`).test(l)), `the pick is logged (${log.slice(-3).join(" | ")})`);
    const size = await page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height,
                                              cw: Module.canvas.clientWidth, ch: Module.canvas.clientHeight }));
    assert.deepStrictEqual([size.cw, size.ch], [1280, 720], "the page's canvas keeps its size");
    assert.deepStrictEqual([size.w, size.h], [Math.floor(1280 * picked / 100), Math.floor(720 * picked / 100)],
                           `the drawing buffer at ${picked}%`);
    // a click on pause still lands on it
    await b.press(page, "btnPause");
    await b.until(page, "the pause", () => JSON.parse(Module.UTF8ToString(Module._commando_probe())).time_scale === 0, 30000);
  } finally {
    await browser.close();
    server.close();
  }
});
