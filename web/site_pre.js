// The page's side of the save: /save lives in IndexedDB. It is read in before the game starts, and
// written back whenever the game asks (after a commit that changed the save's files, and when the page
// is hidden). IndexedDB writes all the changed files in one transaction, so the copy kept is never
// half of one commit and half of another; a flush asked for while one runs follows it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/save");
  FS.mount(IDBFS, {}, "/save");
  addRunDependency("commando-save");
  FS.syncfs(true, function (err) {
    if (err) console.error("commando: the save could not be read from IndexedDB: " + err);
    removeRunDependency("commando-save");
  });
});

(function () {
  var running = false, again = false;
  Module.commandoFlushes = 0;
  // Nothing asked for is still on its way to IndexedDB.
  Module.commandoFlushIdle = function () { return !running && !again; };
  Module.commandoFlushSave = function () {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.error("commando: the save could not be written to IndexedDB: " + err);
      else Module.commandoFlushes++;
      if (again) { again = false; Module.commandoFlushSave(); }
    });
  };
})();

// The 2D layer reads back the viewport, the scissor box and the blending before it draws, to put them
// back after. Chromium answers each of those questions with a round trip to the GPU process, which
// first finishes the frame's commands so far (eight a frame kept the page waiting 2.5 to 3.7 ms on a
// software renderer), so the page keeps what it set on each context and answers from that.
(function () {
  if (typeof WebGL2RenderingContext === "undefined") return;
  var P = WebGL2RenderingContext.prototype;
  var VIEWPORT = 0x0ba2, SCISSOR_BOX = 0x0c10, SRC_RGB = 0x80c9, DST_RGB = 0x80c8, SRC_ALPHA = 0x80cb,
      DST_ALPHA = 0x80ca, EQUATION_RGB = 0x8009, EQUATION_ALPHA = 0x883d;
  function keep(name, store) {
    var call = P[name];
    P[name] = function () {
      store(this.commandoKept || (this.commandoKept = {}), arguments);
      return call.apply(this, arguments);
    };
  }
  // (a box of a negative size is refused by the context and changes nothing, so it is not kept)
  function box(pname) {
    return function (k, a) { if (a[2] >= 0 && a[3] >= 0) k[pname] = new Int32Array([a[0], a[1], a[2], a[3]]); };
  }
  keep("viewport", box(VIEWPORT));
  keep("scissor", box(SCISSOR_BOX));
  keep("blendFunc", function (k, a) { k[SRC_RGB] = k[SRC_ALPHA] = a[0]; k[DST_RGB] = k[DST_ALPHA] = a[1]; });
  keep("blendFuncSeparate", function (k, a) { k[SRC_RGB] = a[0]; k[DST_RGB] = a[1]; k[SRC_ALPHA] = a[2]; k[DST_ALPHA] = a[3]; });
  keep("blendEquation", function (k, a) { k[EQUATION_RGB] = k[EQUATION_ALPHA] = a[0]; });
  keep("blendEquationSeparate", function (k, a) { k[EQUATION_RGB] = a[0]; k[EQUATION_ALPHA] = a[1]; });
  var get = P.getParameter;
  P.getParameter = function (pname) {
    var k = this.commandoKept;
    if (k && k[pname] !== undefined) return k[pname] instanceof Int32Array ? new Int32Array(k[pname]) : k[pname];
    return get.call(this, pname);
  };
})();
