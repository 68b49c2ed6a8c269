// The wasm command under node against the native one: the autoplay's table, every scenario and every
// recorded replay must print the same, byte for byte (the wall-time figures aside).
//   node --test web/tests/node_parity.test.js   (COMMANDO_NATIVE, COMMANDO_NODE_JS: the two commands)
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { execFile } = require("node:child_process");

const root = path.resolve(__dirname, "../..");
const native = process.env.COMMANDO_NATIVE || path.join(root, "build/release/commando");
const wasm = process.env.COMMANDO_NODE_JS || path.join(root, "build/web/node/commando.js");

function run(file, args, cwd) {
  return new Promise((resolve) => {
    execFile(file, args, { cwd, maxBuffer: 64 << 20, encoding: "buffer" }, (error, stdout, stderr) => {
      resolve({ status: error ? (typeof error.code === "number" ? error.code : -1) : 0, stdout, stderr });
    });
  });
}

// Both commands with the same arguments, in fresh folders of their own (a run may write files).
async function both(args, mask = (s) => s) {
  const dirs = ["native", "wasm"].map((w) => fs.mkdtempSync(path.join(require("node:os").tmpdir(), `parity-${w}-`)));
  try {
    const [n, w] = await Promise.all([run(native, args, dirs[0]), run(process.execPath, [wasm, ...args], dirs[1])]);
    assert.strictEqual(w.status, n.status, `exit status of ${args.join(" ")}\n${w.stderr}`);
    assert.ok(n.stdout.length > 0, `${args.join(" ")} printed nothing`);
    assert.strictEqual(mask(w.stdout.toString("latin1")), mask(n.stdout.toString("latin1")), args.join(" "));
    return n;
  } finally {
    for (const d of dirs) fs.rmSync(d, { recursive: true, force: true });
  }
}

function files(dir, ext) {
  const found = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) found.push(...files(p, ext));
    else if (e.name.endsWith(ext)) found.push(p);
  }
  return found.sort();
}

// A script's options from its first line, as the scenario tests read them.
function script_options(file) {
  const first = fs.readFileSync(file, "utf8").split("\n")[0];
  const tag = "# options:";
  return first.startsWith(tag) ? first.slice(tag.length).trim().split(/\s+/).filter(Boolean) : [];
}

const skip = !fs.existsSync(native) || !fs.existsSync(wasm) ? `needs ${native} and ${wasm}` : false;
const wall = (s) => s.replace(/[0-9.]+ wall s, [0-9]+ frames\/s/g, "W wall s, F frames/s");

test("autoplay table", { skip, concurrency: 4 }, async (t) => {
  const runs = [];
  for (const seed of ["1", "7"])
    for (const frontend of ["classic", "alternate"])
      runs.push(t.test(`seed ${seed}, ${frontend}`, () =>
        both(["autoplay", "--quiet", "--seed", seed, "--frontend", frontend], wall)));
  await Promise.all(runs);
});

test("scenarios", { skip, concurrency: 4 }, async (t) => {
  const scripts = [...files(path.join(root, "tests/scenarios"), ".scn"), ...files(path.join(root, "examples"), ".scn")];
  assert.ok(scripts.length > 0);
  const runs = scripts.map((file) =>
    t.test(path.relative(root, file), async () => {
      const n = await both(["script", ...script_options(file), file]);
      const golden = file.replace(/\.scn$/, ".out");
      if (fs.existsSync(golden)) assert.strictEqual(n.stdout.toString("latin1"), fs.readFileSync(golden, "latin1"));
    }));
  await Promise.all(runs);
});

test("recorded replays", { skip, concurrency: 4 }, async (t) => {
  const replays = files(path.join(root, "tests/replays"), ".rpl");
  assert.ok(replays.length > 0);
  await Promise.all(replays.map((file) => t.test(path.basename(file), () => both(["replay", file]))));
});
