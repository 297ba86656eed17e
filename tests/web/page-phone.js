// The page as a phone player meets it, against the nginx-served folder, printing each figure:
// how it is served, bytes and time to the home frame on a slow mobile network, sound after one
// tap under the real autoplay policy, sound stopped while another tab is in front, installable,
// a second visit with the server stopped, idle work on home, and a page that never hangs or dies
// (storage blocked or unanswered, Escape on home, the browser's keys).
//   BP_WEB_NGINX="nginx -p DIR -c CONF" node page-phone.js URL WWW-DIR OUT-DIR
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const { execSync } = require("child_process");
const { launch, sleep, waitHome } = require("./chrome");

const [url, www, outDir] = process.argv.slice(2);
const nginx = process.env.BP_WEB_NGINX;
const figures = [];
const failures = [];
function figure(name, value, ok = true, note = "") {
  figures.push({ name, value, ok, note });
  console.log(`${ok ? "  ok  " : "  FAIL"} ${name}: ${value}${note ? "  (" + note + ")" : ""}`);
  if (!ok) failures.push(name);
}

// The phone: 390x844 CSS pixels at 3x, touch, and the slow profile for a first visit.
const phone = { width: 390, height: 844, deviceScaleFactor: 3, mobile: true };
const slow = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };

// Native headless points (720x1584) to CSS pixels of the phone: the frame letterboxes.
function toCss(x, y) {
  const w = phone.width * phone.deviceScaleFactor, h = phone.height * phone.deviceScaleFactor;
  const s = Math.min(w / 720, h / 1584);
  return [((w - 720 * s) / 2 + x * s) / phone.deviceScaleFactor, ((h - 1584 * s) / 2 + y * s) / phone.deviceScaleFactor];
}
async function touchTap(tab, x, y) {
  const [cx, cy] = toCss(x, y);
  await tab.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: cx, y: cy }] });
  await sleep(60);
  await tab.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await sleep(700);
}
async function phoneTab(chrome, setup) {
  const tab = await chrome.open();
  await tab.send("Page.enable");
  await tab.send("Network.enable");
  await tab.send("Emulation.setDeviceMetricsOverride", phone);
  await tab.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  if (setup) await tab.send("Page.addScriptToEvaluateOnNewDocument", { source: setup });
  return tab;
}
// Main-thread work a second over five seconds of nothing happening, and the frames drawn meanwhile.
async function idleWork(tab) {
  await tab.send("Performance.enable", { timeDomain: "timeTicks" });
  await sleep(1500);
  const metric = async () => Object.fromEntries((await tab.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  await tab.evaluate("window.bpSleeps = 0; if (!window.bpSleep0) { window.bpSleep0 = Module.bpSleep; Module.bpSleep = function (ms) { ++bpSleeps; bpSleep0(ms); }; } 1");
  const m0 = await metric();
  await sleep(5000);
  const m1 = await metric();
  const seconds = m1.Timestamp - m0.Timestamp;
  return { task: ((m1.TaskDuration - m0.TaskDuration) * 1000) / seconds, script: ((m1.ScriptDuration - m0.ScriptDuration) * 1000) / seconds,
    sleeps: (await tab.evaluate("bpSleeps")) / seconds };
}
const storedPass = (tab) => tab.evaluate(`(function () {
  try { return JSON.parse(FS.readFile("/persistent/BrainPass/store.json", { encoding: "utf8" })).values.pass.value; }
  catch (e) { return null; } })()`);
const audioState = (tab) => tab.evaluate("(Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none'");

// 1. Served as a host serves it: every file once, on one kept-alive connection.
async function checkServing() {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const sockets = new Set();
  const types = { html: "text/html", js: "text/javascript", wasm: "application/wasm", data: "application/octet-stream",
    webmanifest: "application/manifest+json", png: "image/png", ico: "image/x-icon", json: "application/json" };
  const get = (p, encoding) => new Promise((resolve, reject) => {
    const req = http.get(new URL(p, url), { agent, headers: { "Accept-Encoding": encoding } }, (res) => {
      sockets.add(res.socket);
      let bytes = 0;
      res.on("data", (c) => { bytes += c.length; });
      res.on("end", () => resolve({ res, bytes }));
    });
    req.on("error", reject);
  });
  const names = fs.readdirSync(www).filter((n) => !/\.(br|gz)$/.test(n) && fs.statSync(path.join(www, n)).isFile());
  let wrong = [];
  let served = 0, raw = 0;
  for (const name of names) {
    const { res, bytes } = await get(name, "br, gzip");
    const ext = name.split(".").pop();
    const hashed = /\.[0-9a-f]{12}\.[a-z0-9]+$/.test(name);
    const br = fs.existsSync(path.join(www, name + ".br"));
    const cc = res.headers["cache-control"] || "";
    if (res.statusCode !== 200) wrong.push(`${name}: ${res.statusCode}`);
    if (!(res.headers["content-type"] || "").startsWith(types[ext] || "?")) wrong.push(`${name}: type ${res.headers["content-type"]}`);
    if (hashed ? !/immutable/.test(cc) : cc !== "no-cache") wrong.push(`${name}: Cache-Control "${cc}"`);
    if (br && res.headers["content-encoding"] !== "br") wrong.push(`${name}: sent without brotli`);
    if (res.httpVersion !== "1.1") wrong.push(`${name}: HTTP/${res.httpVersion}`);
    served += bytes;
    raw += fs.statSync(path.join(www, name)).size;
  }
  const gz = await get("index.html", "gzip");
  if (gz.res.headers["content-encoding"] !== "gzip") wrong.push("index.html: no gzip for a gzip-only client");
  if (!/Accept-Encoding/i.test(gz.res.headers.vary || "")) wrong.push("index.html: no Vary: Accept-Encoding");
  // The published updates, from the same config.
  const updates = path.join(www, "updates");
  const versionFile = fs.existsSync(updates) && fs.readdirSync(updates).find((n) => n.endsWith(".version"));
  if (versionFile) {
    const v = await get("updates/" + versionFile, "gzip");
    if (v.res.statusCode !== 200 || v.res.headers["cache-control"] !== "no-cache") wrong.push(`updates/${versionFile}: ${v.res.statusCode} "${v.res.headers["cache-control"]}"`);
    const file = fs.readdirSync(path.join(updates, "files")).find((n) => !/\.(br|gz)$/.test(n));
    const f = await get("updates/files/" + file, "br, gzip");
    if (f.res.statusCode !== 200 || !/immutable/.test(f.res.headers["cache-control"] || "")) wrong.push(`updates/files/${file}: ${f.res.statusCode} "${f.res.headers["cache-control"]}"`);
  } else {
    wrong.push("no published version under updates/ to check");
  }
  agent.destroy();
  figure("served (types, Cache-Control, brotli/gzip, HTTP/1.1, updates)", wrong.length ? wrong.join("; ") : `${names.length} files, ${served} of ${raw} bytes on ${sockets.size} connection(s)`,
    wrong.length === 0 && sockets.size === 1);
}

(async () => {
  await checkServing();
  const chrome = launch(["--autoplay-policy=document-user-activation-required"]);
  try {
    // 2. First visit on the slow network: every byte the page takes until its home frame.
    // The key recorder comes before the page's listeners, and reads each event's fate after it.
    const tab = await phoneTab(chrome, `window.bpKeys = {}; window.addEventListener("keydown", function (e) {
      setTimeout(function () { bpKeys[e.key + (e.ctrlKey ? "+ctrl" : "")] = e.defaultPrevented; }, 0); }, true);`);
    await tab.send("Network.emulateNetworkConditions", slow);
    let bytes = 0;
    const seen = new Map();
    tab.on("Network.loadingFinished", (p) => { seen.set(p.requestId, p.encodedDataLength); });
    await tab.send("Page.navigate", { url });
    await waitHome(tab, 120);
    for (const v of seen.values()) bytes += v;
    const home = await tab.evaluate("Math.round(Module.bpHomeShownAt)");
    const site = await tab.evaluate("bpSite.load");
    figure("bytes to home (as sent, compressed)", bytes.toLocaleString("en"), true);
    figure("time to home at 1.6 Mbps / 150 ms", (home / 1000).toFixed(1) + " s", true);
    figure("wasm", `${site["index.wasm"].size.toLocaleString("en")} bytes raw`, true);
    const total = Object.values(site).reduce((a, f) => a + f.size, 0);
    const loaded = await tab.evaluate("document.getElementById('status').textContent");
    const mb = (total / 1048576).toFixed(1);
    figure("loading screen", `"${loaded}", lang ${await tab.evaluate("document.documentElement.lang")}`,
      loaded === `正在加载… ${mb} / ${mb} MB` && (await tab.evaluate("document.documentElement.lang")) === "zh-CN", "counts script, wasm and data");
    await tab.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

    // The canvas is the visual viewport, in device pixels.
    const box = await tab.evaluate(`(function () { var c = Module.canvas, r = c.getBoundingClientRect(), v = visualViewport;
      return [r.width, r.height, v.width, v.height, c.width, c.height].map(Math.round).join(" "); })()`);
    const [cw, ch, vw, vh, pw, ph] = box.split(" ").map(Number);
    figure("canvas on the visual viewport", `${cw}x${ch} CSS of ${vw}x${vh}, ${pw}x${ph} px`, cw === vw && ch === vh && pw === vw * 3 && ph === vh * 3);

    // Idle home before any gesture (nothing plays yet): the drawing-free loop alone.
    const quiet = await idleWork(tab);
    figure("idle work on home", `${quiet.task.toFixed(1)} ms/s main thread (${quiet.script.toFixed(1)} ms/s script), ${quiet.sleeps.toFixed(1)} frames/s`,
      quiet.task <= 5, "goal ≤ 5");

    // 3. Touch sound: suspended until a gesture, running after one tap.
    const before = await audioState(tab);
    await touchTap(tab, 360, 1450);  // an empty place on home
    await sleep(300);
    const after = await audioState(tab);
    figure("touch sound (AudioContext before / after one tap)", `${before} / ${after}`, before === "suspended" && after === "running");

    // 4. Another tab in front: hidden, sound suspended; back in front: running again.
    const other = await chrome.open();
    await chrome.send("Target.activateTarget", { targetId: other.targetId });
    await sleep(800);
    const hidden = [await tab.evaluate("document.visibilityState"), await audioState(tab)];
    await chrome.send("Target.activateTarget", { targetId: tab.targetId });
    await sleep(800);
    const shown = [await tab.evaluate("document.visibilityState"), await audioState(tab)];
    figure("hidden-tab suspend (hidden / shown again)", `${hidden.join(" ")} / ${shown.join(" ")}`,
      hidden[0] === "hidden" && hidden[1] === "suspended" && shown[0] === "visible" && shown[1] === "running");
    await chrome.send("Target.closeTarget", { targetId: other.targetId });

    // 5. Idle home, music playing: no frames are drawn (the loop wakes about once a second).
    const playing = await idleWork(tab);
    figure("idle work on home, music playing", `${playing.task.toFixed(1)} ms/s main thread (${playing.script.toFixed(1)} ms/s script), ${playing.sleeps.toFixed(1)} frames/s`,
      playing.sleeps <= 2, "the sound is mixed on the main thread");

    // 6. Escape on home asks nothing (a tab cannot quit); the browser's keys are not taken.
    const shot = async () => (await tab.send("Page.captureScreenshot", { format: "png" })).data;
    const still = await shot();
    const key = async (k, code, vk, modifiers = 0) => {
      await tab.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: k, code, windowsVirtualKeyCode: vk, modifiers });
      await tab.send("Input.dispatchKeyEvent", { type: "keyUp", key: k, code, windowsVirtualKeyCode: vk, modifiers });
      await sleep(300);
    };
    await key("Escape", "Escape", 27);
    await sleep(700);
    const afterEscape = await shot();
    figure("Escape on home", afterEscape === still ? "nothing changed" : "the screen changed", afterEscape === still);
    await key("F12", "F12", 123);
    await key("=", "Equal", 187, 2);
    await key("ArrowLeft", "ArrowLeft", 37);
    const keys = await tab.evaluate("JSON.stringify(bpKeys)");
    const k = JSON.parse(keys);
    // The game's own keys are still taken (the check could see a prevented default).
    figure("browser keys reach the browser (true: the page took it)", keys, k.ArrowLeft === true && k.F12 === false && k["=+ctrl"] === false);

    // 7. Installable, then a second visit with the server stopped.
    await tab.evaluate("navigator.serviceWorker.ready.then(function () { return 1; })");
    const errors = (await tab.send("Page.getInstallabilityErrors")).installabilityErrors;
    figure("installability", errors.length ? errors.map((e) => e.errorId).join(", ") : "no errors", errors.length === 0);
    execSync(`${nginx} -s stop`, { stdio: "ignore" });
    await sleep(500);
    const down = await fetch(url).then(() => "up", () => "down");
    await tab.send("Page.reload");
    await sleep(300);
    let offline = "no home frame";
    try {
      await waitHome(tab, 30);
      offline = `home ${Math.round(await tab.evaluate("Module.bpHomeShownAt"))} ms after navigation, server ${down}`;
    } catch (e) { offline += ": " + e.message; }
    figure("offline reload", offline, down === "down" && offline.startsWith("home"));
    execSync(nginx);
    await sleep(300);

    // Touch alone plays: start, then level 1's exit, and the store keeps the pass.
    const passBefore = await storedPass(tab);
    await touchTap(tab, 360, 1002);
    await touchTap(tab, 360, 627);
    await sleep(1500);
    const passAfter = await storedPass(tab);
    figure("touch-only run (stored pass before / after level 1)", `${passBefore} / ${passAfter}`, passAfter === 1 && passBefore !== 1);

    // 8. Storage that fails: the game still plays, says so once, and saves report failure. A
    // write that fails after a good read is found at the save after it (the write is in the
    // background): the music switch, tapped twice, saves twice.
    const failingWrites = `window.bpFailWrites = false; var put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function () { if (window.bpFailWrites) throw new DOMException("full", "QuotaExceededError"); return put.apply(this, arguments); };`;
    const cases = [
      { name: "IndexedDB never answers", stub: `indexedDB.open = function () { return {}; };`, root: "/unsaved" },
      { name: "IndexedDB blocked", stub: `Object.defineProperty(window, "indexedDB", { get: function () { throw new DOMException("blocked", "SecurityError"); } });`, root: "/unsaved" },
      { name: "IndexedDB open fails", root: "/unsaved",
        stub: `indexedDB.open = function () { var r = {}; setTimeout(function () { r.error = new DOMException("no", "UnknownError"); if (r.onerror) r.onerror({ target: r, preventDefault: function () {} }); }, 10); return r; };` },
      { name: "IndexedDB write fails", stub: failingWrites, root: "/persistent", writes: true },
    ];
    for (const c of cases) {
      const t = await phoneTab(chrome, `(function () { try { ${c.stub} } catch (e) {} })();`);
      const log = [];
      await t.send("Runtime.enable");
      t.on("Runtime.consoleAPICalled", (p) => log.push(p.args.map((x) => x.value).join(" ")));
      await t.send("Page.navigate", { url });
      let result;
      try {
        await waitHome(t, 20);
        const at = Math.round(await t.evaluate("Module.bpHomeShownAt"));
        if (c.writes) {
          await t.evaluate("bpFailWrites = true");
          await touchTap(t, 250, 1330);
          await touchTap(t, 250, 1330);
        }
        const notice = await t.evaluate("document.getElementById('notice').style.display === 'block' ? document.getElementById('notice').textContent : ''");
        const root = await t.evaluate("Module.bpPersistentRoot");
        const keeps = await t.evaluate("Module.bpPersist ? Module.bpPersist() : 'none'");
        const refused = log.some((l) => /could not keep/.test(l));
        result = { ok: notice === "进度无法保存" && root === c.root && keeps === false && (!c.writes || refused),
          text: `home at ${at} ms, notice "${notice}", folder ${root}, saves kept: ${keeps}${c.writes ? ", the save after it " + (refused ? "reported failed" : "not reported") : ""}` };
      } catch (e) {
        result = { ok: false, text: e.message };
      }
      figure(c.name, result.text, result.ok);
      await chrome.send("Target.closeTarget", { targetId: t.targetId });
    }
    fs.writeFileSync(path.join(outDir, "web-figures.json"), JSON.stringify(figures, null, 1) + "\n");
  } finally {
    chrome.kill();
  }
  if (failures.length) {
    console.error(`page-phone: ${failures.length} check(s) failed: ${failures.join(", ")}`);
    process.exit(1);
  }
})().catch((e) => { console.error("page-phone: " + e.stack); process.exit(1); });
