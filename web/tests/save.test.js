// The save in IndexedDB: what a session earned is there after the browser is closed and opened again
// on the same profile, and a second tab is refused the save while the first holds it.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const b = require("./browser.js");

const skip = b.missing();

const probe_of = (page) =>
  page.evaluate(() => (window.Module && Module.calledRun ? JSON.parse(Module.UTF8ToString(Module._commando_probe())) : null));

test("the save survives a browser restart; a second tab is refused", { skip, timeout: 240000 }, async () => {
  const server = await b.serve(b.site, 0);
  // the same address both times: another port is another origin, with a save of its own
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = b.fresh_profile();
  try {
    let browser = await b.launch(profile);
    try {
      const { page } = await b.open(browser, url);
      await b.press(page, "btnPlay");
      await b.press(page, "btnLevel0");
      await b.until(page, "the store", () => JSON.parse(Module.UTF8ToString(Module._commando_probe())).cash === 500);
      // a rewarded video: the coins come once it has played
      await b.press(page, "btnReward");
      await b.until(page, "the reward in the save, written to IndexedDB", () => {
        const p = JSON.parse(Module.UTF8ToString(Module._commando_probe()));
        return p.cash === 600 && Module.commandoFlushIdle();
      }, 60000);
    } finally {
      await browser.close();
    }

    browser = await b.launch(profile);
    try {
      const { page } = await b.open(browser, url);
      await b.until(page, "the game", () => window.Module && Module.calledRun && Module._commando_probe() !== 0);
      await b.until(page, "the menu", () => JSON.parse(Module.UTF8ToString(Module._commando_probe())).frame > 0);
      assert.strictEqual((await probe_of(page)).cash, 600, "the coins earned before the restart");

      // a second tab of the same browser, while the first plays
      const second = await browser.newPage();
      await second.goto(url, { waitUntil: "load" });
      await b.until(second, "the refusal", () => /already open/.test(document.getElementById("status").textContent));
      assert.strictEqual(await second.evaluate(() => !!(window.Module && Module.calledRun)), false,
                         "the second tab does not start the game");
      assert.ok((await probe_of(page)).frame > 0, "the first tab plays on");
    } finally {
      await browser.close();
    }
  } finally {
    server.close();
  }
});
