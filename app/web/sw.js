// The page's service worker: keeps this version's files in a cache of their own, for a visit
// without a network. A new version (a changed sw.js) fills a new cache and, once it takes over,
// drops the old one; a version's cache only ever holds that version's files, so nothing stale is
// mixed with new: the page and everything it loads come from one version.
"use strict";
const VERSION = "__BP_VERSION__";
const FILES = __BP_FILES__;
const PREFIX = "brainpass-";
const CACHE = PREFIX + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Straight from the server (no-cache revalidates): a page left in the HTTP cache by an
    // earlier version must not be kept under this one.
    const page = await fetch(new Request("./", { cache: "no-cache" }));
    const text = await page.clone().text();
    if (!page.ok || text.indexOf('"version": "' + VERSION + '"') < 0)
      throw new Error("the server's page is not version " + VERSION + ": not cached");
    await cache.put("./", page);
    await cache.addAll(FILES.filter((f) => f !== "./"));
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The page itself: the network first (a newer version, when there is one, with files that are
// all on the server), this version's copy when the network fails. Every other file of this
// version: from the cache (its name holds its hash, so the copy is the file). Anything else
// (published content updates, other sites) goes to the network as usual.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const path = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (path === null) return;
  if (request.mode === "navigate" || path === "" || path === "index.html") {
    event.respondWith((async () => {
      try {
        return await fetch(request);
      } catch (e) {
        const cached = await caches.open(CACHE).then((c) => c.match("./"));
        if (cached) return cached;
        throw e;
      }
    })());
    return;
  }
  if (!FILES.includes(path)) return;
  event.respondWith(caches.open(CACHE).then((c) => c.match(path)).then((hit) => hit || fetch(request)));
});
