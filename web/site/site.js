// The page around the game: the loading bar, one tab at a time on the save, audio once the player has
// touched the page, the save written when the page is hidden, full screen.
"use strict";
(function () {
  var started = performance.now();
  var cover = document.getElementById("cover");
  var fill = document.getElementById("fill");
  var status = document.getElementById("status");
  var canvas = document.getElementById("canvas");

  function show_error(text) {
    cover.classList.remove("gone");
    status.textContent = text;
    status.classList.add("error");
  }

  var Module = {
    canvas: canvas,
    commandoScriptStart: started,
    // When each step of the start came, in ms after this script started (for the benchmark).
    commandoMarks: {},
    commandoTiming: /[?&]timing\b/.test(location.search),
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    commandoShowError: show_error,
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + "%";
      if (text) status.textContent = text.replace(/\s*\(.*\)$/, "…");
    },
    onRuntimeInitialized: function () {
      Module.commandoMarks.runtime = performance.now() - started;
      fill.style.width = "100%";
      cover.classList.add("gone");
      canvas.focus();
    },
    onAbort: function (what) { show_error("The game stopped: " + what); },
    // The game's first frame is on the screen. Only now is the web app manifest linked: a browser that
    // finds one offers to install the page, and draws that offer while the game would be starting (on a
    // software renderer some 0.4 s of the GPU process, which runs the page's WebGL too).
    commandoShown: function () {
      var link = document.createElement("link");
      link.rel = "manifest";
      link.href = "manifest.webmanifest";
      document.head.appendChild(link);
    },
  };
  window.Module = Module;

  // The game's resolution setting: the canvas's drawing buffer gets that share of the screen's pixels a
  // side. The game sizes its canvas by the pixel ratio, which is read through here, and a resize makes
  // it size it again.
  var ratio = Object.getOwnPropertyDescriptor(window, "devicePixelRatio") ||
              Object.getOwnPropertyDescriptor(Window.prototype, "devicePixelRatio");
  var resolution = 1;
  if (ratio && ratio.get && ratio.configurable) {
    Object.defineProperty(window, "devicePixelRatio", {
      configurable: true,
      // SDL keeps the ratio as a float and truncates the product: 0.7 as a float times 1280 is
      // 895.9999, so the ratio is given a hair over its value (far less than a pixel at any size).
      get: function () { return (ratio.get.call(window) || 1) * resolution * (1 + 1e-6); },
    });
    Module.commandoSetResolution = function (scale) {
      // The setting is a whole percent that reached here as a float (0.7 as 0.69999998...).
      resolution = Math.round(scale * 100) / 100;
      window.dispatchEvent(new Event("resize"));
    };
  }
  window.addEventListener("error", function (e) { console.error("commando: " + e.message); });

  // A touch is the game's alone: no mouse events made from it (a tap would also click or aim), no
  // scrolling or zooming of the page.
  ["touchstart", "touchmove", "touchend", "touchcancel"].forEach(function (kind) {
    canvas.addEventListener(kind, function (e) { e.preventDefault(); }, { passive: false });
  });

  // Browsers start sound only after a gesture on the page.
  function resume_audio() {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === "suspended") ctx.resume();
  }
  ["pointerdown", "keydown", "touchstart"].forEach(function (kind) {
    window.addEventListener(kind, resume_audio, true);
  });

  // What changed is written before the page may be frozen or closed.
  function hidden() {
    if (Module.calledRun && Module._commando_page_hidden) Module._commando_page_hidden();
  }
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") hidden();
  });
  window.addEventListener("pagehide", hidden);

  document.addEventListener("pointerlockchange", function () {
    if (!document.pointerLockElement && Module.calledRun) Module._commando_pointer_released();
  });

  document.getElementById("full").addEventListener("click", function () {
    var el = document.documentElement;
    if (document.fullscreenElement) document.exitFullscreen();
    else if (el.requestFullscreen) el.requestFullscreen().catch(function () {});
    canvas.focus();
  });

  // The program is fetched and compiled while the loader script is fetched and run, not after it (which
  // is when the loader itself would ask for it); the loader takes the compiled module from here.
  function compile_program() {
    var program = fetch("commando.wasm", { credentials: "same-origin" }).then(function (response) {
      if (!response.ok) throw new Error("commando.wasm: " + response.status + " " + response.statusText);
      // Compiled as it arrives where the server names it WebAssembly, else once it is all in.
      var streams = WebAssembly.compileStreaming && /^application\/wasm\b/.test(response.headers.get("Content-Type") || "");
      return streams ? WebAssembly.compileStreaming(response) : response.arrayBuffer().then(WebAssembly.compile);
    });
    Module.instantiateWasm = function (imports, receive) {
      program.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
      }).catch(function (e) {
        console.error("commando: " + e);
        show_error("The game could not be loaded.");
      });
      return {};
    };
  }

  function load() {
    compile_program();
    var script = document.createElement("script");
    script.src = "commando.js";
    script.onerror = function () { show_error("The game could not be loaded."); };
    script.onload = function () { Module.commandoMarks.loader = performance.now() - started; };
    document.body.appendChild(script);
  }

  // One tab at a time plays on the save: the lock is held for as long as this page lives.
  if (navigator.locks && navigator.locks.request) {
    navigator.locks.request("commando-save", { ifAvailable: true }, function (lock) {
      if (!lock) {
        show_error("The game is already open in another tab or window of this browser. Close it there to play here.");
        return undefined;
      }
      load();
      return new Promise(function () {});
    });
  } else {
    load();
  }
})();
