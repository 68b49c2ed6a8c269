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
