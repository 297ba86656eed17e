// Opens the page in headless Chromium (DevTools over a pipe: no extra packages), waits for the
// game's first home frame, prints the time it took and writes a screenshot.
//   node page-shot.js URL OUT.png [WIDTH HEIGHT]
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const [url, out, width = "450", height = "990"] = process.argv.slice(2);
const chrome = spawn("chromium", ["--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
  "--remote-debugging-pipe", "--user-data-dir=" + fs.mkdtempSync("/tmp/bp-chrome-"), `--window-size=${width},${height}`, "about:blank"],
  { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"] });
const toChrome = chrome.stdio[3], fromChrome = chrome.stdio[4];
let nextId = 1, buffer = "";
const waiting = new Map();
fromChrome.on("data", (chunk) => {
  buffer += chunk.toString();
  let end;
  while ((end = buffer.indexOf("\0")) >= 0) {
    const message = JSON.parse(buffer.slice(0, end));
    buffer = buffer.slice(end + 1);
    if (message.id && waiting.has(message.id)) { waiting.get(message.id)(message); waiting.delete(message.id); }
  }
});
function send(method, params = {}, sessionId) {
  const id = nextId++;
  toChrome.write(JSON.stringify({ id, method, params, sessionId }) + "\0");
  return new Promise((resolve, reject) => waiting.set(id, (m) => (m.error ? reject(new Error(method + ": " + m.error.message)) : resolve(m.result))));
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
(async () => {
  const { targetId } = await send("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
  await send("Page.enable", {}, sessionId);
  await send("Page.navigate", { url }, sessionId);
  let shown = null;
  for (let i = 0; i < 600 && shown === null; ++i) {  // at most a minute
    await sleep(100);
    const r = await send("Runtime.evaluate", { expression: "typeof Module === 'object' && Module.bpHomeShownAt !== undefined ? Module.bpHomeShownAt : null", returnByValue: true }, sessionId);
    shown = r.result.value;
  }
  if (shown === null) throw new Error("the home window did not show within a minute");
  await sleep(500);  // let the home window's entrance settle
  const shot = await send("Page.captureScreenshot", { format: "png" }, sessionId);
  fs.writeFileSync(out, Buffer.from(shot.data, "base64"));
  console.log(`first home frame ${Math.round(shown)} ms after navigation start; screenshot ${out}`);
  chrome.kill();
})().catch((e) => { console.error("page-shot: " + e.message); chrome.kill(); process.exit(1); });
