// The page's data folder: IndexedDB mounted on /persistent and read back before main runs, so
// progress from an earlier visit is there when the store opens. DataFolder::Persist writes it back
// after every save; writes that come while one is under way are folded into one more after it.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  if (typeof IDBFS === "undefined" || typeof indexedDB === "undefined") return;
  var root = "/persistent";
  FS.mkdir(root);
  FS.mount(IDBFS, {}, root);
  Module["bpPersistentRoot"] = root;
  addRunDependency("bp-persistent");
  FS.syncfs(true, function (err) {
    if (err) console.warn("BrainPass: stored progress could not be read: " + err);
    removeRunDependency("bp-persistent");
  });
  var busy = false, again = false;
  Module["bpPersist"] = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.warn("BrainPass: progress could not be stored: " + err);
      if (again) { again = false; Module["bpPersist"](); }
    });
  };
});
