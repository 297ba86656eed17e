// The page's data folder: IndexedDB mounted on /persistent and read back before main runs, so
// progress from an earlier visit is there when the store opens. DataFolder::Persist writes it back
// after every save; writes that come while one is under way are folded into one more after it.
//
// Storage can fail: blocked (private modes, site settings), an open that never answers, a read or
// write that errs. The game must still start, and saves must then report failure instead of
// pretending: the read gets a time limit, after which the game plays on a folder in memory
// (/unsaved, so a late answer of the read cannot change files under the running game), and
// bpPersist answers false from then on. The page is told once (Module.bpStorageFailed).
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  var root = "/persistent", memoryRoot = "/unsaved";
  var readLimitMs = Module["bpStorageReadLimitMs"] || 3000;
  var failed = null;
  function fail(why) {
    if (failed) return;
    failed = String(why);
    console.warn("BrainPass: progress cannot be kept: " + failed);
    if (Module["bpStorageFailed"]) Module["bpStorageFailed"](failed);
  }
  function useMemory(why) {
    fail(why);
    try { FS.mkdir(memoryRoot); } catch (e) { /* already there */ }
    Module["bpPersistentRoot"] = memoryRoot;
  }
  if (typeof IDBFS === "undefined") return;  // not linked with IndexedDB: nothing to keep
  Module["bpPersist"] = function () { return false; };  // until the folder is read
  var blocked = null;
  try {
    if (typeof indexedDB === "undefined" || !indexedDB) blocked = "this browser has no IndexedDB";
  } catch (e) {
    blocked = "IndexedDB is blocked (" + e + ")";  // some browsers throw on the mere access
  }
  if (blocked) { useMemory(blocked); return; }

  FS.mkdir(root);
  FS.mount(IDBFS, {}, root);
  Module["bpPersistentRoot"] = root;
  addRunDependency("bp-persistent");
  var answered = false;
  function done() {
    if (answered) return false;
    answered = true;
    clearTimeout(limit);
    removeRunDependency("bp-persistent");
    return true;
  }
  var limit = setTimeout(function () {
    if (answered) return;
    useMemory("the stored progress was not read within " + readLimitMs + " ms");
    done();
  }, readLimitMs);
  try {
    FS.syncfs(true, function (err) {
      if (answered) return;  // too late: the game already plays on the memory folder
      if (err) useMemory("the stored progress could not be read (" + err + ")");
      done();
    });
  } catch (e) {
    useMemory("the stored progress could not be read (" + e + ")");
    done();
  }

  var busy = false, again = false;
  function write() {
    busy = true;
    try {
      FS.syncfs(false, function (err) {
        busy = false;
        if (err) fail("progress could not be stored (" + err + ")");
        if (again && !failed) { again = false; write(); }
      });
    } catch (e) {
      busy = false;
      fail("progress could not be stored (" + e + ")");
    }
  }
  Module["bpPersist"] = function () {
    if (failed) return false;
    if (busy) again = true;
    else write();
    return true;
  };
});
