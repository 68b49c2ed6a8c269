// What the page tests share: the site served on 127.0.0.1, Debian's Chromium headless with a fresh
// profile (or a given one, to see the save come back), and the page's console kept.
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { serve } = require("../serve.js");

const root = path.resolve(__dirname, "../..");
const site = process.env.COMMANDO_SITE || path.join(root, "build/web/site");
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

function fresh_profile() {
  return fs.mkdtempSync(path.join(os.tmpdir(), "commando-chromium-"));
}

async function launch(profile, viewport = { width: 1280, height: 720 }) {
  const puppeteer = require("puppeteer-core");
  const args = ["--headless=new", "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-default-apps", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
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

// Waits until the game has drawn frames and its view names a screen (the page test hook).
async function until(page, what, fn, timeout = 60000, ...args) {
  try {
    return await page.waitForFunction(fn, { timeout, polling: 50 }, ...args);
  } catch (e) {
    throw new Error(`waiting for ${what}: ${e.message}`);
  }
}

module.exports = { root, site, missing, fresh_profile, launch, open, until, serve };
