// A session with fingers alone in a phone-sized viewport (DevTools touch events, several fingers at
// once): from the menu into mission 0, the stick moves the player, a finger on the right turns the view,
// and with the stick, look and fire fingers down together an enemy falls; a tap on pause pauses without
// a shot.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const path = require("node:path");
const b = require("./browser.js");

const skip = b.missing();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const phone = { width: 844, height: 390, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };

// Fingers on the page: each start or move is one DevTools touch event listing every finger down.
class Fingers {
  constructor(cdp) {
    this.cdp = cdp;
    this.down = new Map();
  }
  points() {
    return [...this.down.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 }));
  }
  async start(x, y) {
    let id = 1;
    while (this.down.has(id)) ++id;  // the DevTools take ids below 16
    this.down.set(id, { x, y });
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: this.points() });
    return id;
  }
  async move(id, x, y) {
    this.down.set(id, { x, y });
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: this.points() });
  }
  // (a touchEnd lists the fingers that lift)
  async end(id) {
    const lifted = this.points().filter((p) => p.id === id);
    this.down.delete(id);
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: lifted });
  }
  // A finger dragged from (x, y) by (dx, dy) in a few moves, left down.
  async drag(x, y, dx, dy, moves = 6) {
    const id = await this.start(x, y);
    for (let i = 1; i <= moves; ++i) {
      await this.move(id, x + (dx * i) / moves, y + (dy * i) / moves);
      await sleep(16);
    }
    return id;
  }
}

const wrap = (deg) => ((((deg + 180) % 360) + 360) % 360) - 180;

test("a touch session: move, look, fire, kill, pause", { skip, timeout: 240000 }, async () => {
  const server = await b.serve(b.site, 0);
  const browser = await b.launch(b.fresh_profile(), phone);
  try {
    const { page } = await b.open(browser, `http://127.0.0.1:${server.address().port}/`, phone);
    const probe = () => page.evaluate(() => (Module.calledRun ? JSON.parse(Module.UTF8ToString(Module._commando_probe())) : null));
    const button = async (name) => {
      const handle = await b.until(page, name, (n) => {
        if (!window.Module || !Module.calledRun) return false;
        const p = JSON.parse(Module.UTF8ToString(Module._commando_probe()));
        return p && p.buttons.find((w) => w.name === n);
      }, 60000, name);
      return handle.jsonValue();
    };
    const tap = async (name) => {
      const w = await button(name);
      await page.touchscreen.tap(w.x, w.y);
    };
    for (const name of ["btnPlay", "btnLevel0", "btnStart", "btnBattle", "btnSkip"]) await tap(name);
    const fire = await button("btnFire");
    const cdp = await page.createCDPSession();
    const fingers = new Fingers(cdp);
    const stick = { x: 0.2 * phone.width, y: 0.6 * phone.height };
    const look = { x: 0.6 * phone.width, y: 0.45 * phone.height };

    // the stick forward and a look to the side, at once
    const start = await probe();
    assert.ok(start.mission && start.player.present, "in mission 0");
    const s = await fingers.drag(stick.x, stick.y, 0, -60);
    const l = await fingers.drag(look.x, look.y, 80, 0, 10);
    await sleep(800);
    await fingers.end(l);
    await fingers.end(s);
    await sleep(200);
    const moved = await probe();
    const travelled = Math.hypot(moved.player.x - start.player.x, moved.player.z - start.player.z);
    assert.ok(travelled > 0.5, `the stick moved the player (${travelled.toFixed(2)} m)`);
    const turned = wrap(moved.player.yaw - start.player.yaw);
    assert.ok(Math.abs(turned) > 5, `the finger on the right turned the view (${turned.toFixed(1)} degrees)`);
    assert.strictEqual(moved.player.shots, 0, "no shot without the fire button");
    // which way a finger to the right turns
    const yaw_sign = Math.sign(turned);

    // Aim at the nearest enemy by strokes of the look finger, the stick held a little forward and the fire
    // button held once the aim is on it, until it falls.
    const kills = moved.kills;
    // (the stick finger rests inside its dead zone)
    await fingers.drag(stick.x, stick.y, 0, -4, 2);
    let firing = null, resting = null, together = 0;
    for (let round = 0; round < 200; ++round) {
      const p = await probe();
      if (p.kills > kills) break;
      const target = p.enemies
        .map((e) => ({ ...e, d: Math.hypot(e.x - p.player.x, e.z - p.player.z) }))
        .sort((a, c) => a.d - c.d)[0];
      assert.ok(target, "an enemy is left");
      const want_yaw = (Math.atan2(target.x - p.player.x, target.z - p.player.z) * 180) / Math.PI;
      const want_pitch = (Math.atan2(target.y + 1.1 - p.player.y, target.d) * 180) / Math.PI;
      const dyaw = wrap(want_yaw - p.player.yaw), dpitch = want_pitch - p.player.pitch;
      const on = Math.abs(dyaw) < 1.5 && Math.abs(dpitch) < 1.5;
      if (on && !firing) {
        // fire held, and a look finger resting beside the stick's: three fingers down at once
        firing = await fingers.start(fire.x, fire.y);
        resting = await fingers.start(look.x, look.y);
        together = Math.max(together, fingers.down.size);
      }
      if (!on && firing) {
        await fingers.end(firing);
        await fingers.end(resting);
        firing = null;
      }
      if (on) {
        await sleep(80);
        continue;
      }
      const dx = Math.max(-150, Math.min(150, (yaw_sign * dyaw) / 0.25));
      const dy = Math.max(-100, Math.min(100, -dpitch / 0.25));
      const f = await fingers.drag(look.x, look.y, dx, dy, 4);
      await fingers.end(f);
      await sleep(60);
    }
    const shot = await probe();
    assert.ok(shot.kills > kills, `an enemy fell (kills ${kills} -> ${shot.kills}, shots ${shot.player.shots})`);
    assert.strictEqual(together, 3, "stick, look and fire fingers down together");
    for (const id of [...fingers.down.keys()]) await fingers.end(id);
    await page.screenshot({ path: path.join(b.root, "build/web/screens/touch_fight.png") });

    // a tap on pause: the game stops, and no shot goes
    await sleep(300);
    const before = await probe();
    await tap("btnPause");
    await b.until(page, "the pause", () => JSON.parse(Module.UTF8ToString(Module._commando_probe())).time_scale === 0, 10000);
    const paused = await probe();
    await sleep(300);
    const later = await probe();
    assert.strictEqual(later.player.shots, before.player.shots, "the tap on pause fired no shot");
    assert.strictEqual(later.time, paused.time, "the game time stands");
    await page.screenshot({ path: path.join(b.root, "build/web/screens/touch_pause.png") });
  } finally {
    await browser.close();
    server.close();
  }
});
