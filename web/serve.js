// Serves a folder on 127.0.0.1 for a person or the page tests: static files with the types a browser
// wants (wasm compiles while it streams), nothing outside the folder.
//   node web/serve.js DIR [PORT]   (PORT 0: any free one; the address is printed)
"use strict";
const http = require("node:http");
const fs = require("node:fs");
const path = require("node:path");

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml",
  ".png": "image/png", ".json": "application/json",
};

function serve(dir, port, host = "127.0.0.1") {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith("/")) name += "index.html";
    const file = path.resolve(root, "." + name);
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
      }
      res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                           "Cache-Control": "no-cache" });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(port, host, () => resolve(server)));
}

module.exports = { serve };

if (require.main === module) {
  const [dir = "build/web/site", port = "8080"] = process.argv.slice(2);
  serve(dir, Number(port)).then((server) => {
    console.log(`Serving ${path.resolve(dir)} at http://127.0.0.1:${server.address().port}/`);
  });
}
