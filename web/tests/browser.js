// What the page tests share: the site served on 127.0.0.1, Debian's Chromium headless with a fresh
// profile (or a given one, to see the save come back), and the page's console kept.
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const { serve } = require("../serve.js");

const root = path.resolve(__dirname, "../..");
const site = process.env.COMMANDO_SITE || path.join(root, "build/web/site");
const node_command = path.join(root, "build/web/node/commando.js");
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";

// Why the page tests cannot run here, or false.
function missing() {
  if (!fs.existsSync(path.join(site, "commando.wasm"))) return `no site built in ${site}`;
  if (!fs.existsSync(chromium)) return `no ${chromium}`;
  try {
    require.resolve("puppeteer-core");
  } catch {
    return "no puppeteer-core (npm ci in web/)";
  }
  return false;
}

// A new profile folder, removed when this process ends (each is some megabytes).
const profiles = [];
process.on("exit", () => {
  for (const p of profiles) {
    try {
      // (a browser's last helper processes may still be writing into it as this process ends)
      fs.rmSync(p, { recursive: true, force: true, maxRetries: 10, retryDelay: 50 });
    } catch (e) {
      console.error(`could not remove the profile ${p}: ${e.message}`);
    }
  }
});
function fresh_profile() {
  const p = fs.mkdtempSync(path.join(os.tmpdir(), "commando-chromium-"));
  profiles.push(p);
  return p;
}

// The graphics of a machine without a GPU, as such a player's Chromium picks them: the page composited
// by the CPU and WebGL drawn by SwiftShader, opted into without the console's warning about the
// fallback (`--enable-unsafe-swiftshader`). `--use-angle=swiftshader` would instead take SwiftShader
// for a GPU and composite and raster the whole page through it too, which no player's browser does.
async function launch(profile, viewport = { width: 1280, height: 720 }) {
  const puppeteer = require("puppeteer-core");
  const args = ["--headless=new", "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-default-apps", "--enable-unsafe-swiftshader",
                "--autoplay-policy=no-user-gesture-required", `--user-data-dir=${profile}`,
                `--window-size=${viewport.width},${viewport.height}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: chromium, headless: true, args, defaultViewport: null,
                            userDataDir: profile, protocolTimeout: 120000 });
}

// A page of the site with its console gathered into `log`.
async function open(browser, url, viewport) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  const log = [];
  page.on("console", (m) => log.push(`${m.type()}: ${m.text()}`));
  page.on("pageerror", (e) => log.push(`pageerror: ${e.message}`));
  await page.goto(url, { waitUntil: "load" });
  return { page, log };
}

// The save of a player who has cleared missions 0 to 33 (mission 34 open), made as that player would:
// the node build's autoplay plays them on a new save file. Its bytes.
function cleared_save(missions = "0-33") {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "commando-cleared-"));
  const file = path.join(dir, "save.db");
  execFileSync(process.execPath, [node_command, "autoplay", "--save", file, "--missions", missions, "--quiet"],
               { stdio: ["ignore", "ignore", "inherit"] });
  const bytes = fs.readFileSync(file);
  fs.rmSync(dir, { recursive: true, force: true });
  return bytes;
}

// Puts files where the page finds them, before the game opens: the page keeps /save in IndexedDB (the
// compiler's IDBFS layout: a database named after the mount, one store of paths, each a folder's or a
// file's mode, time and bytes). The game's save is /save/commando/save.db, its settings
// /save/config/commando/settings.toml. `files`: path under /save to bytes (a Buffer) or text.
async function put_files(browser, url, files) {
  const entries = {};
  for (const [name, body] of Object.entries(files)) {
    const parts = name.split("/").filter(Boolean);
    for (let i = 1; i < parts.length; ++i) entries["/save/" + parts.slice(0, i).join("/")] = null;
    entries["/save/" + parts.join("/")] = [...(typeof body === "string" ? Buffer.from(body) : body)];
  }
  const page = await browser.newPage();
  try {
    // a file of the same origin that does not start the game
    await page.goto(url + "icon.svg", { waitUntil: "load" });
    await page.evaluate((entries) => new Promise((resolve, reject) => {
      const open = indexedDB.open("/save", 21);
      open.onupgradeneeded = () => open.result.createObjectStore("FILE_DATA").createIndex("timestamp", "timestamp", { unique: false });
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const tx = db.transaction(["FILE_DATA"], "readwrite");
        const store = tx.objectStore("FILE_DATA");
        const now = new Date();
        for (const [path, bytes] of Object.entries(entries))
          store.put(bytes ? { timestamp: now, mode: 0o100644, contents: new Uint8Array(bytes) } : { timestamp: now, mode: 0o40755 }, path);
        tx.oncomplete = () => (db.close(), resolve());
        tx.onerror = () => reject(tx.error);
      };
    }), entries);
  } finally {
    await page.close();
  }
}

// Presses a button the game shows (a click, or a tap) once it takes a press.
async function press(page, name, how = "click") {
  const w = await (await until(page, name, (n) => {
    if (!window.Module || !Module.calledRun) return false;
    const p = JSON.parse(Module.UTF8ToString(Module._commando_probe()));
    return p && p.buttons.find((x) => x.name === n);
  }, 60000, name)).jsonValue();
  if (how === "tap") await page.touchscreen.tap(w.x, w.y);
  else await page.mouse.click(w.x, w.y);
}

// Waits until the game has drawn frames and its view names a screen (the page test hook).
async function until(page, what, fn, timeout = 60000, ...args) {
  try {
    return await page.waitForFunction(fn, { timeout, polling: 50 }, ...args);
  } catch (e) {
    throw new Error(`waiting for ${what}: ${e.message}`);
  }
}

module.exports = { root, site, missing, fresh_profile, launch, open, until, press, serve, cleared_save, put_files };
