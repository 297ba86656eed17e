// Headless Chromium over DevTools on a pipe (no extra packages), for the page checks.
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");

// extraFlags: more switches (an autoplay policy...). The sandbox needs an unprivileged user:
// only root runs without it.
function launch(extraFlags = []) {
  const flags = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
    "--disable-quic", "--remote-debugging-pipe", "--user-data-dir=" + fs.mkdtempSync("/tmp/bp-chrome-"), ...extraFlags, "about:blank"];
  if (process.getuid && process.getuid() === 0) flags.unshift("--no-sandbox");
  const chrome = spawn("chromium", flags, { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"] });
  const toChrome = chrome.stdio[3], fromChrome = chrome.stdio[4];
  let nextId = 1, buffer = "";
  const waiting = new Map(), listeners = [];
  fromChrome.on("data", (chunk) => {
    buffer += chunk.toString();
    let end;
    while ((end = buffer.indexOf("\0")) >= 0) {
      const message = JSON.parse(buffer.slice(0, end));
      buffer = buffer.slice(end + 1);
      if (message.id && waiting.has(message.id)) {
        waiting.get(message.id)(message);
        waiting.delete(message.id);
      } else if (message.method) {
        for (const l of listeners) l(message);
      }
    }
  });
  function send(method, params = {}, sessionId) {
    const id = nextId++;
    toChrome.write(JSON.stringify({ id, method, params, sessionId }) + "\0");
    return new Promise((resolve, reject) =>
      waiting.set(id, (m) => (m.error ? reject(new Error(method + ": " + m.error.message)) : resolve(m.result))));
  }
  // A tab: its own session, with evaluate and the events of that session.
  async function open(url = "about:blank") {
    const { targetId } = await send("Target.createTarget", { url });
    const sessionId = (await send("Target.attachToTarget", { targetId, flatten: true })).sessionId;
    const tab = {
      targetId, sessionId,
      send: (method, params) => send(method, params, sessionId),
      on: (method, fn) => listeners.push((m) => { if (m.sessionId === sessionId && m.method === method) fn(m.params); }),
      async evaluate(expression) {
        const r = await send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true }, sessionId);
        if (r.exceptionDetails) throw new Error("in the page: " + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
        return r.result.value;
      },
    };
    return tab;
  }
  return { send, open, kill: () => chrome.kill() };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Until the page's first home frame (Module.bpHomeShownAt), at most `seconds`.
async function waitHome(tab, seconds = 60) {
  for (let i = 0; i < seconds * 10; ++i) {
    if (await tab.evaluate("typeof Module === 'object' && Module.bpHomeShownAt !== undefined").catch(() => false)) return;
    await sleep(100);
  }
  throw new Error(`the home window did not show within ${seconds} s`);
}

module.exports = { launch, sleep, waitHome };
