// Plays levels 1 to 3 in the page with the mouse, as a player would, reloads, and checks that the
// progress was kept; also writes the home window as PNG and prints the time to its first frame. Headless Chromium over DevTools on a
// pipe (no extra packages). The viewport is 360x792 CSS pixels at a device pixel ratio of 2, so
// the canvas has the native headless size (720x1584) and the points below, taken from a native
// run (`print` in a scenario), are halved.
//   node page-play.js URL HOME.png
"use strict";
const fs = require("fs");
const { launch } = require("./chrome");
const [url, homeShot] = process.argv.slice(2);
const chrome = launch();
let session;
const send = (method, params = {}, sessionId = session) => chrome.send(method, params, sessionId);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function evaluate(expression) {
  const r = await send("Runtime.evaluate", { expression, returnByValue: true });
  return r.result.value;
}
async function waitHome() {
  for (let i = 0; i < 600; ++i) {
    if (await evaluate("typeof Module === 'object' && Module.bpHomeShownAt !== undefined")) return;
    await sleep(100);
  }
  throw new Error("the home window did not show within a minute");
}
const mouse = (type, x, y) => send("Input.dispatchMouseEvent", { type, x: x / 2, y: y / 2, button: "left", buttons: type === "mouseReleased" ? 0 : 1, clickCount: 1 });
async function tap(x, y) {
  await send("Input.dispatchMouseEvent", { type: "mouseMoved", x: x / 2, y: y / 2 });
  await mouse("mousePressed", x, y);
  await sleep(50);
  await mouse("mouseReleased", x, y);
  await sleep(700);
}
async function drag(x0, y0, x1, y1) {
  await send("Input.dispatchMouseEvent", { type: "mouseMoved", x: x0 / 2, y: y0 / 2 });
  await mouse("mousePressed", x0, y0);
  for (let i = 1; i <= 20; ++i) {
    await sleep(25);
    await mouse("mouseMoved", x0 + ((x1 - x0) * i) / 20, y0 + ((y1 - y0) * i) / 20);
  }
  await mouse("mouseReleased", x1, y1);
  await sleep(1500);
}
const storedPass = () => evaluate(`(function () {
  try { return JSON.parse(FS.readFile("/persistent/BrainPass/store.json", { encoding: "utf8" })).values.pass.value; }
  catch (e) { return null; } })()`);
(async () => {
  const { targetId } = await send("Target.createTarget", { url: "about:blank" }, undefined);
  session = (await send("Target.attachToTarget", { targetId, flatten: true }, undefined)).sessionId;
  await send("Emulation.setDeviceMetricsOverride", { width: 360, height: 792, deviceScaleFactor: 2, mobile: false });
  await send("Page.enable");
  await send("Page.navigate", { url });
  await waitHome();
  const firstHome = await evaluate("Module.bpHomeShownAt");
  console.log(`first home frame ${Math.round(firstHome)} ms after navigation start`);
  await sleep(500);
  const shot = await send("Page.captureScreenshot", { format: "png" });
  fs.writeFileSync(homeShot, Buffer.from(shot.data, "base64"));
  await tap(360, 1002);          // start
  await tap(360, 627);           // level 1: the exit in plain view
  await tap(360, 917);           // next level
  await drag(360, 977, 640, 977); // level 2: the door aside
  await tap(360, 977);           // the exit behind it
  await tap(360, 917);
  await drag(605, 942, 150, 627); // level 3: both pieces into their slots
  await drag(605, 617, 285, 847);
  await tap(360, 1222);          // the exit they show
  await sleep(1000);             // the store's write-back to IndexedDB
  const before = await storedPass();
  if (before !== 3) throw new Error(`after levels 1-3 the store holds pass ${before}, wanted 3`);
  await send("Page.reload");
  await sleep(500);
  await waitHome();
  const after = await storedPass();
  if (after !== 3) throw new Error(`after a reload the store holds pass ${after}, wanted 3`);
  console.log("levels 1-3 played with the mouse; pass 3 kept across a reload");
  chrome.kill();
})().catch((e) => { console.error("page-play: " + e.message); chrome.kill(); process.exit(1); });
