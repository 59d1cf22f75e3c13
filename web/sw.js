// Keeps one version of the game for starts without a network: its files, fetched when the version
// is installed, are answered from the cache; the page itself too, so the page and its files are
// always of one version. A new version (this file changes with every build) installs beside the
// running one and waits; the page tells it to take over at a start (tapalong-loader.js).
'use strict';

const RELEASE = '{{release}}';
const FILES = {{files}};
// Each language's voice by its code; kept once it has been used, not fetched before.
const VOICES = {{voices}};
const CACHE = 'tapalong-' + RELEASE;
const SCOPE = new URL('./', self.location.href).href;
const KEPT = new Set(FILES.map((f) => new URL(f, SCOPE).href));
const voiceOf = (path) => /(?:^|\/)lang-([a-z]+)\.[0-9a-f]{12}\.pack$/.exec(path);

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // A file an earlier version already keeps is copied, not downloaded again (its name carries
    // its content's hash). The page itself is always fetched.
    await Promise.all(FILES.map(async (f) => {
      const kept = f !== './' && await caches.match(f);
      await cache.put(f, kept || await fetchOk(f, f === './' ? 'no-cache' : 'default'));
    }));
    // The voices an earlier version kept were used: this version keeps its own of them, so an
    // offline start works in every language used before.
    const used = new Set();
    for (const name of await caches.keys()) {
      if (!name.startsWith('tapalong-') || name === CACHE) continue;
      for (const req of await (await caches.open(name)).keys()) {
        const m = voiceOf(new URL(req.url).pathname);
        if (m) used.add(m[1]);
      }
    }
    await Promise.all([...used].filter((code) => VOICES[code]).map(async (code) => {
      const f = VOICES[code];
      await cache.put(f, (await caches.match(f)) || await fetchOk(f, 'default'));
    }));
  })());
});

let refilling = null;
function refill() {
  refilling = refilling || (async () => {
    const cache = await caches.open(CACHE);
    for (const f of FILES)
      if (!await cache.match(f)) await cache.put(f, await fetchOk(f, f === './' ? 'no-cache' : 'default'));
  })().finally(() => { refilling = null; });
  return refilling;
}

async function fetchOk(url, mode) {
  const res = await fetch(url, { cache: mode });
  if (!res.ok) throw new Error(`${url}: HTTP ${res.status}`);
  return res;
}

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('tapalong-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  const url = new URL(req.url);
  if (req.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const key = req.mode === 'navigate' || url.pathname.endsWith('/index.html') ? './' : req;
    const kept = await cache.match(key, { ignoreSearch: req.mode === 'navigate' });
    if (kept) return kept;
    // Missing though it is this version's: the browser's cache was cleared. The version's files go
    // back in beside this answer, so the game starts without a network again.
    if (KEPT.has(key === './' ? SCOPE : url.href.split('?')[0])) event.waitUntil(refill());
    const res = await fetch(req);
    // A voice is kept when first used.
    if (res.ok && voiceOf(url.pathname)) await cache.put(req, res.clone());
    return res;
  })());
});
