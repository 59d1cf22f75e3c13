// The page as a web app: what a first visit downloads and shows while it loads, what a repeat
// visit and a new version download, installability, and an offline start with the saved book.
// The page is made from the build's emcc output in a temporary folder and served from there on 127.0.0.1;
// the server reports every answer, so the bytes are counted where they are sent.
//   node --test tests/web/   (scripts/web test builds what it needs first)
// TAPALONG_WEB_OUT: the built page (default build-web/), emcc's own output in its .cmake/emcc-out.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createServer as createNetServer } from 'node:net';
import { cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch, openSite, sleep } from './cdp.mjs';
import { count as countEvents, letterbox, pagePoint as pointOn, playSetToStickers, sceneLoaded } from './game.mjs';
import { decodePng } from './png.mjs';
import { makePage, writePage } from '../../web/package.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = process.env.TAPALONG_WEB_OUT || join(root, 'build-web');
const emccDir = join(pageDir, '.cmake', 'emcc-out');
const webAssets = join(pageDir, '.cmake', 'web-assets');  // what the .data packs
const shotsDir = process.env.TAPALONG_WEB_SHOTS;

const W = 1024, H = 480;
const box = letterbox(W, H);
const LINES = {
  '10 Mbit/s, 40 ms': { latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 5e6 / 8 },
  '1.6 Mbit/s, 150 ms': { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 },
};

let served, url, page;
const sent = [];
const work = mkdtempSync(join(tmpdir(), 'tapalong-site-'));
const site = join(work, 'site');

// The page made from the build's emcc output and the page's sources, as scripts/web makes it;
// `change` edits a copy of the sources first, as a later build would.
function makeSite(version, change = () => {}) {
  const web = mkdtempSync(join(work, 'web-'));
  cpSync(join(root, 'web'), web, { recursive: true });
  change(web);
  const { files } = makePage({ from: emccDir, web, art: join(root, 'assets/sprites'), version,
    packs: join(pageDir, '.cmake', 'web-packs'), po: join(root, 'po') });
  writePage(site, files);
  return files;
}

before(async () => {
  makeSite('1.0.0');
  served = await openSite(site, { width: W, height: H, onSent: (s) => sent.push(s) });
  ({ page, url } = served);
  await page.call('Network.enable');
});

after(async () => {
  await served?.close();
  rmSync(work, { recursive: true, force: true });
});

const kB = (n) => `${(n / 1024).toFixed(1)} KB`;
const bytes = (list) => list.reduce((n, s) => n + s.bytes, 0);

// Opens the page (or reloads it) and waits for the game's first frame on the new document.
async function start(p, how = () => p.navigate(url)) {
  await p.evaluate('window.__old = true').catch(() => {});
  await how();
  await p.waitFor('!window.__old && window.tapalong && window.tapalong.loading && window.tapalong.loading.firstFrameMs',
    60000, 'the game\'s first frame');
  return p.evaluate('window.tapalong.loading');
}

const pagePoint = (path) => pointOn(page, box, path);

const count = (filter) => countEvents(page, filter);

// The first card's set answered right by mouse up to the sticker book, as a child would.
const playToStickers = () => playSetToStickers(page, async (path) => {
  const at = await pagePoint(path);
  await page.click(at.x, at.y);
});

// How many pixels of a screenshot are near a colour.
function share(png, [r, g, b], tolerance = 24) {
  let n = 0;
  for (let i = 0; i < png.pixels.length; i += 4)
    if (Math.abs(png.pixels[i] - r) <= tolerance && Math.abs(png.pixels[i + 1] - g) <= tolerance &&
        Math.abs(png.pixels[i + 2] - b) <= tolerance) n++;
  return n / (png.width * png.height);
}
const BEAR_FUR = [0xe0, 0x95, 0x4f], SKY = [0x6e, 0xc3, 0xff], BAR_GOLD = [0xff, 0xc8, 0x30];

// Watches the loading screen until the game's first frame: that it is shown at every look, and a
// screenshot of it half way through the downloads.
async function watchLoading(p) {
  let shot = null, looks = 0;
  for (;;) {
    const s = await p.evaluate(`(() => {
      const l = window.tapalong && window.tapalong.loading;
      const el = document.getElementById('loading');
      const fill = el && el.querySelector('.tl-fill');
      return { page: !!window.tapalongFiles, first: l ? l.firstFrameMs : null, progress: l ? (l.progress.at(-1) || [0, 0])[1] : 0,
               shown: !!el && !el.classList.contains('tl-done') && getComputedStyle(el).opacity === '1',
               fill: fill ? parseFloat(fill.style.width || '0') / 100 : 0 };
    })()`).catch(() => null);
    if (!s || !s.page) { await sleep(20); continue; }  // the page is not there yet
    if (s.first) return { shot, looks };
    assert.ok(s.shown, `the loading screen is not shown at ${s.progress} of the downloads`);
    looks++;
    if (!shot && s.progress > 0.25 && s.progress < 0.85) shot = { png: await p.screenshot(), ...s };
    await sleep(50);
  }
}

test('a first visit: the loading screen from the start with the real progress, under 3 MB', { timeout: 90000 }, async () => {
  await page.call('Network.emulateNetworkConditions', { offline: false, ...LINES['10 Mbit/s, 40 ms'] });
  let loading;
  try {
    sent.length = 0;
    await page.navigate(url);
    const { shot, looks } = await watchLoading(page);
    loading = await page.evaluate('window.tapalong.loading');
    assert.ok(looks >= 5, `the loading screen was seen ${looks} times`);

    // Drawn by the page before the downloads are in: the first paint comes before the code and
    // the assets have arrived.
    const timing = await page.evaluate(`(() => {
      const fcp = performance.getEntriesByName('first-contentful-paint')[0];
      const res = Object.fromEntries(performance.getEntriesByType('resource')
        .map((r) => [new URL(r.name).pathname.replace(/\\.[0-9a-f]{12}/, ''), r.responseEnd]));
      return { fcp: fcp ? fcp.startTime : null, wasm: res['/tapalong.wasm'], data: res['/tapalong.data'] };
    })()`);
    assert.ok(timing.fcp !== null, 'nothing was painted');
    assert.ok(timing.fcp < Math.min(timing.wasm, timing.data),
      `first paint at ${timing.fcp} ms, the downloads in at ${timing.wasm} and ${timing.data} ms`);

    // The progress is the downloads': it rises from nothing to all in many steps, and the bar
    // shows it.
    const steps = loading.progress.map(([, p]) => p);
    assert.equal(steps[0], 0);
    assert.equal(steps.at(-1), 1);
    assert.ok(steps.every((p, i) => i === 0 || p > steps[i - 1]), 'the progress only rises');
    assert.ok(steps.length >= 20, `${steps.length} steps of progress`);
    assert.ok(shot, 'no look at the loading screen half way');
    assert.ok(Math.abs(shot.fill - shot.progress) < 0.1, `the bar shows ${shot.fill} at ${shot.progress} of the downloads`);
    if (shotsDir) writeFileSync(join(shotsDir, 'loading.png'), shot.png);
    const png = decodePng(shot.png);
    assert.ok(share(png, BEAR_FUR) > 0.01, `the bear is not on the loading screen (${share(png, BEAR_FUR)})`);
    assert.ok(share(png, SKY, 30) > 0.05, 'the sky is not behind it');
    assert.ok(share(png, BAR_GOLD, 40) > 0.0005, 'the bar is not filling');

    // small: every large file compressed, the whole visit under 3 MB
    const total = bytes(sent);
    for (const s of sent.filter((s) => /\.(wasm|data|js)$/.test(s.path)))
      assert.equal(s.encoding, 'br', `${s.path} was sent ${s.encoding || 'uncompressed'}`);
    assert.ok(total <= 3e6, `a first visit sent ${kB(total)}`);
    assert.deepEqual(sent.filter((s) => s.status >= 400).map((s) => s.path), [], 'files not found');
    console.log(`# first visit: ${kB(total)} sent; first paint ${Math.round(timing.fcp)} ms, ` +
      `first frame ${(loading.firstFrameMs / 1000).toFixed(2)} s on 10 Mbit/s, 40 ms`);
  } finally {
    await page.call('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  }
  await page.waitFor(sceneLoaded('LevelScreen'), 10000, 'the level screen');
  // gone from the page, or done and fading out (under load the page may already have removed it)
  assert.equal(await page.evaluate('!!document.getElementById("loading") && !document.getElementById("loading").classList.contains("tl-done")'), false,
    'the loading screen is still over the game');
  assert.deepEqual(page.console, [], 'a normal start writes to the console');
  assert.deepEqual(page.errors, []);
});

test('the web app is installable: manifest, icons, no missing file', { timeout: 30000 }, async () => {
  const { installabilityErrors } = await page.call('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const app = await page.call('Page.getAppManifest');
  assert.deepEqual(app.errors, []);
  const manifest = JSON.parse(app.data);
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'landscape');
  assert.match(manifest.theme_color, /^#[0-9A-F]{6}$/i);
  assert.match(manifest.background_color, /^#[0-9A-F]{6}$/i);
  // every PNG icon is there, of the size it claims
  const pngs = manifest.icons.filter((i) => i.type === 'image/png');
  assert.ok(['192x192', '512x512'].every((s) => pngs.some((i) => i.sizes === s && i.purpose === 'any')));
  assert.ok(pngs.some((i) => i.purpose === 'maskable'));
  for (const icon of pngs) {
    const res = await fetch(new URL(icon.src, url));
    assert.equal(res.status, 200, icon.src);
    const png = decodePng(Buffer.from(await res.arrayBuffer()));
    assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
  }
  assert.deepEqual(sent.filter((s) => s.status >= 400).map((s) => s.path), [], 'files not found (the favicon too)');
});

test('a repeat visit with nothing changed sends under 50 KB', { timeout: 60000 }, async () => {
  await page.waitFor(`navigator.serviceWorker.getRegistration().then(r => !!(r && r.active && r.active.state === 'activated'))`,
    20000, 'the service worker to keep the game');
  sent.length = 0;
  await start(page, () => page.call('Page.reload', {}));
  await sleep(3000);  // the browser's look for a new sw.js after the start is counted too
  const total = bytes(sent);
  assert.ok(total <= 50e3, `a repeat visit sent ${kB(total)}: ${sent.map((s) => `${s.status} ${s.path}`)}`);
  assert.deepEqual(sent.filter((s) => s.status === 200 && /\.[0-9a-f]{12}\./.test(s.path)).map((s) => s.path), [],
    'a file that cannot have changed was sent again');
  console.log(`# repeat visit: ${kB(total)} sent (${sent.length} answers)`);
});

test('offline, a reload starts the game with the sticker placed before', { timeout: 150000 }, async () => {
  await page.waitFor(sceneLoaded('LevelScreen'), 10000, 'the level screen');
  await playToStickers();
  const offered = (await page.evaluate('Module.dump()')).objects.find((o) => o.path === 'sticker2');
  const from = await pagePoint('sticker2');
  const to = box.worldToPage([-4.5, 2.25]);
  const synced = await page.evaluate('window.tapalong.syncs');
  await page.call('Input.dispatchMouseEvent', { type: 'mouseMoved', x: from.x, y: from.y });
  await page.call('Input.dispatchMouseEvent', { type: 'mousePressed', x: from.x, y: from.y, button: 'left', buttons: 1, clickCount: 1 });
  for (let k = 1; k <= 10; k++) {
    await sleep(40);
    await page.call('Input.dispatchMouseEvent', { type: 'mouseMoved', x: from.x + (to.x - from.x) * k / 10,
      y: from.y + (to.y - from.y) * k / 10, button: 'left', buttons: 1 });
  }
  await page.call('Input.dispatchMouseEvent', { type: 'mouseReleased', x: to.x, y: to.y, button: 'left', buttons: 0, clickCount: 1 });
  await page.waitFor(`window.tapalong.events.some(e => e.event === 'log' && e.text === 'sticker placed')`, 5000, 'the sticker placed');
  await page.waitFor(`window.tapalong.syncs > ${synced}`, 5000, 'the placement kept in IndexedDB');
  const placed = (await page.evaluate('Module.dump()')).objects.find((o) => o.path === 'sticker2').position;

  // No server at all now: the page, the game and its assets come from the service worker.
  await served.stopServer();
  try {
    await start(page, () => page.call('Page.reload', {}));
    await page.waitFor(sceneLoaded('LevelScreen'), 10000, 'the level screen offline');
    await playToStickers();
    const kept = (await page.evaluate('Module.dump()')).objects.filter((o) => o.path === 'Sticker' && o.active);
    assert.equal(kept.length, 1, 'one sticker in the book');
    assert.equal(kept[0].sprite, offered.sprite);
    kept[0].position.forEach((v, i) => assert.ok(Math.abs(v - placed[i]) < 1e-3, `kept at ${kept[0].position}, placed at ${placed}`));
    if (shotsDir) writeFileSync(join(shotsDir, 'offline-book.png'), await page.screenshot());
    // the questions and the praise were heard: the Ogg clips decode
    assert.ok(await count(`e.event === 'audio' && e.action === 'play' && /^audio\\/colors\\//.test(e.clip)`) >= 5);
    assert.deepEqual(await page.evaluate(
      `window.tapalong.events.filter(e => e.event === 'log' && /Could not decode/.test(e.text)).map(e => e.text)`), []);
  } finally {
    await served.startServer();
  }
  assert.deepEqual(page.errors, []);
});

test('the cache and the book apart: IndexedDB holds only the store, and clearing Cache Storage keeps the book', { timeout: 120000 }, async () => {
  // What the browser keeps of the game's data: the data folder's files in IDBFS, and nothing else.
  const kept = await page.evaluate(`(async () => {
    const out = [];
    for (const { name } of await indexedDB.databases()) {
      const db = await new Promise((ok, no) => { const r = indexedDB.open(name); r.onsuccess = () => ok(r.result); r.onerror = no; });
      for (const store of db.objectStoreNames) {
        const keys = await new Promise((ok, no) => {
          const r = db.transaction(store).objectStore(store).getAllKeys(); r.onsuccess = () => ok(r.result); r.onerror = no;
        });
        out.push(...keys.map((k) => name + ':' + store + ':' + k));
      }
      db.close();
    }
    return out;
  })()`);
  assert.ok(kept.some((k) => k.endsWith(':/data/tapalong.db')), `the store is in IndexedDB: ${kept}`);
  assert.deepEqual(kept.filter((k) => !/:\/data(\/tapalong\.db[-a-z]*)?$/.test(k)), [], 'IndexedDB holds only the store');

  // "Clear cache": the page's files go, the book stays.
  const origin = url.replace(/\/$/, '');
  assert.ok((await page.evaluate('caches.keys()')).length > 0, 'the page is in Cache Storage');
  await page.call('Storage.clearDataForOrigin', { origin, storageTypes: 'cache_storage' });
  assert.deepEqual(await page.evaluate('caches.keys()'), [], 'Cache Storage cleared');
  await start(page, () => page.call('Page.reload', {}));
  await page.waitFor(sceneLoaded('LevelScreen'), 10000, 'the level screen after the cache was cleared');
  await playToStickers();
  const book = (await page.evaluate('Module.dump()')).objects.filter((o) => o.path === 'Sticker' && o.active);
  assert.equal(book.length, 1, 'the sticker placed before is still in the book');
  // and the page's files went back into the cache as they were fetched: the next start needs no network
  const cached = await page.evaluate(`(async () => { const out = [];
    for (const n of await caches.keys()) out.push(...(await (await caches.open(n)).keys()).map((r) => r.url));
    return out; })()`);
  for (const kind of [/\.wasm$/, /\.data$/, /tapalong-page\.[0-9a-f]+\.js$/, /\/$/])
    assert.ok(cached.some((u) => kind.test(u)), `${kind} back in the cache: ${cached}`);
  assert.deepEqual(page.errors, []);
  // Back on the level screen for the next test; this was the third set, so the rate prompt shows there.
  const home = await pagePoint('HomeButton');
  await page.click(home.x, home.y);
  await page.waitFor(`Module.dump().scene === 'LevelScreen'`, 8000, 'the level screen');
  await page.waitFor(`Module.dump().objects.some(o => o.path.endsWith('RateUsPanel') && o.activeInHierarchy)`, 3000,
    'the rate prompt after the third set');
  const close = await pagePoint('CloseRateButton');
  await page.click(close.x, close.y);
  await page.waitFor(`!Module.dump().objects.some(o => o.path.endsWith('RateUsPanel') && o.activeInHierarchy)`, 3000,
    'the rate prompt closed');
});

test('a new version: fetched while a game runs, in use from the next start, only what changed sent', { timeout: 120000 }, async () => {
  const pageScript = () => page.evaluate(`[...document.scripts].map(s => s.src).find(s => /tapalong-page\\./.test(s))`);
  const before = await pageScript();
  // A new build whose only change is the page script.
  const files = makeSite('1.0.1', (web) => writeFileSync(join(web, 'tapalong-page.js'),
    readFileSync(join(web, 'tapalong-page.js'), 'utf8') + '\n// a later build\n'));
  const changed = files.get('tapalong-page.js').name;

  // The running game hears of it and carries on: nothing reloads, the next tap still plays.
  sent.length = 0;
  await page.evaluate('window.__running = true');
  await page.evaluate('navigator.serviceWorker.getRegistration().then(r => r.update())');
  await page.waitFor('navigator.serviceWorker.getRegistration().then(r => !!r.waiting)', 20000, 'the new version to wait');
  assert.equal(await page.evaluate('window.__running'), true, 'the running game was reloaded');
  assert.equal(await pageScript(), before);
  const home = await page.evaluate('Module.dump().scene');
  if (home !== 'LevelScreen') {
    const at = await pagePoint('HomeButton');
    await page.click(at.x, at.y);
  }
  await page.waitFor(`Module.dump().scene === 'LevelScreen'`, 8000, 'the level screen');
  const at = await pagePoint('LevelButton0');
  await page.click(at.x, at.y);
  await page.waitFor(`Module.dump().scene === 'GameScene'`, 8000, 'the old version still to play');

  // The next start runs the new version.
  await start(page, () => page.call('Page.reload', {}));
  await page.waitFor(`[...document.scripts].some(s => s.src.endsWith(${JSON.stringify(changed)}))`, 30000,
    'the new version to start');
  await page.waitFor(sceneLoaded('LevelScreen'), 20000, 'the new version\'s level screen');
  const bodies = sent.filter((s) => s.status === 200).map((s) => s.path).sort();
  const allowed = new Set(['/', '/sw.js', '/manifest.webmanifest', `/${changed}`]);
  assert.deepEqual(bodies.filter((p) => !allowed.has(p)), [], `sent again though unchanged: ${bodies}`);
  assert.ok(bodies.includes(`/${changed}`));
  const total = bytes(sent);
  assert.ok(total <= 50e3, `the update sent ${kB(total)}`);
  console.log(`# a new version with one changed file: ${kB(total)} sent (${bodies.join(', ')})`);
  assert.deepEqual(page.errors, []);
});

test('a new version published while the game is closed is the one the next start runs; offline starts at once', { timeout: 120000 }, async () => {
  await page.waitFor(`navigator.serviceWorker.getRegistration().then(r => !!(r && r.active && !r.waiting && !r.installing))`,
    20000, 'one version kept');
  const files = makeSite('1.0.2', (web) => writeFileSync(join(web, 'tapalong-page.js'),
    readFileSync(join(web, 'tapalong-page.js'), 'utf8') + '\n// published between two starts\n'));
  const changed = files.get('tapalong-page.js').name;
  const loading = await start(page, () => page.call('Page.reload', {}));
  assert.ok(await page.evaluate(`[...document.scripts].some(s => s.src.endsWith(${JSON.stringify(changed)}))`),
    'the game that started is the new version');
  assert.equal(loading.update, 'none', 'the new version asked and found nothing newer');
  await page.waitFor(sceneLoaded('LevelScreen'), 20000, 'the new version\'s level screen');

  // Without a server the start does not wait for an answer.
  await page.waitFor(`navigator.serviceWorker.getRegistration().then(r => !!(r && r.active && !r.waiting && !r.installing))`,
    20000, 'the new version kept');
  await served.stopServer();
  try {
    const offline = await start(page, () => page.call('Page.reload', {}));
    assert.equal(offline.update, 'none');
    await page.waitFor(sceneLoaded('LevelScreen'), 10000, 'the level screen offline');
  } finally {
    await served.startServer();
  }
  assert.deepEqual(page.errors, []);
});

test('a start whose question about a new version goes unanswered does not wait for it', { timeout: 120000 }, async () => {
  await page.waitFor(`navigator.serviceWorker.getRegistration().then(r => !!(r && r.active && !r.waiting && !r.installing))`,
    20000, 'one version kept');
  // A server that takes every connection and never answers: the kept files come from the
  // service worker, and its look for a new version hangs.
  await served.stopServer();
  const held = [];
  const silent = createNetServer((socket) => { held.push(socket); socket.on('error', () => {}); });
  await new Promise((r) => silent.listen(served.port, '127.0.0.1', r));
  try {
    const loading = await start(page, () => page.call('Page.reload', {}));
    assert.equal(loading.update, 'asking', 'the game showed with the question still open');
    await page.waitFor(sceneLoaded('LevelScreen'), 10000, 'the level screen');
  } finally {
    for (const s of held) s.destroy();
    await new Promise((r) => silent.close(r));
    await served.startServer();
  }
  assert.deepEqual(page.errors, []);
});

test('first frame on slow lines, with the loading screen throughout (figures)', { timeout: 120000 }, async () => {
  const figures = [];
  for (const [name, line] of Object.entries(LINES)) {
    const b = await launch({ width: W, height: H });
    try {
      const p = await b.newPage();
      await p.call('Network.enable');
      await p.call('Network.emulateNetworkConditions', { offline: false, ...line });
      await p.navigate(url);
      const { looks } = await watchLoading(p);
      assert.ok(looks >= 5, `${name}: the loading screen was seen ${looks} times`);
      const ms = await p.evaluate('window.tapalong.loading.firstFrameMs');
      figures.push(`${name}: ${(ms / 1000).toFixed(2)} s`);
      assert.deepEqual(p.errors, []);
    } finally {
      await b.close();
    }
  }
  console.log(`# first frame from an empty cache: ${figures.join('; ')}`);
});

// sox's figures of a clip: its level in dB and its length in seconds.
function soxStats(file) {
  const r = spawnSync('sox', [file, '-n', 'stats'], { encoding: 'utf8' });
  assert.equal(r.status, 0, `sox could not read ${file}: ${r.stderr}`);
  const get = (name) => Number(new RegExp(`^${name}\\s+(-?[\\d.]+)`, 'm').exec(r.stderr)[1]);
  return { rms: get('RMS lev dB'), peak: get('Pk lev dB'), seconds: get('Length s') };
}

test('the browser\'s clips are Ogg Vorbis, as loud and as long as the WAVs', { timeout: 60000 }, () => {
  const wavs = [];
  const walk = (dir) => {
    for (const e of readdirSync(dir, { withFileTypes: true })) {
      if (e.isDirectory()) walk(join(dir, e.name));
      else if (e.name.endsWith('.wav')) wavs.push(join(dir, e.name));
    }
  };
  walk(join(root, 'assets/audio'));
  assert.ok(wavs.length > 50, `${wavs.length} clips`);
  let worst = { rms: 0, peak: 0, seconds: 0 };
  for (const wav of wavs) {
    const rel = wav.slice(join(root, 'assets').length + 1).replace(/\.wav$/, '');
    assert.ok(!existsSync(join(webAssets, rel + '.wav')), `${rel}.wav is packed for the browser`);
    const ogg = join(webAssets, rel + '.ogg');
    assert.ok(existsSync(ogg), `no ${rel}.ogg for the browser`);
    assert.equal(readFileSync(ogg).subarray(0, 4).toString('latin1'), 'OggS', rel);
    const a = soxStats(wav), b = soxStats(ogg);
    const d = { rms: Math.abs(a.rms - b.rms), peak: Math.abs(a.peak - b.peak), seconds: Math.abs(a.seconds - b.seconds) };
    assert.ok(d.rms <= 0.5, `${rel}: RMS ${a.rms} dB as WAV, ${b.rms} dB as Ogg`);
    assert.ok(d.peak <= 1.5, `${rel}: peak ${a.peak} dB as WAV, ${b.peak} dB as Ogg`);
    assert.ok(d.seconds <= 0.03, `${rel}: ${a.seconds} s as WAV, ${b.seconds} s as Ogg`);
    for (const k of Object.keys(worst)) worst[k] = Math.max(worst[k], d[k]);
  }
  console.log(`# ${wavs.length} clips as Ogg Vorbis: largest differences RMS ${worst.rms.toFixed(2)} dB, ` +
    `peak ${worst.peak.toFixed(2)} dB, length ${(worst.seconds * 1000).toFixed(0)} ms`);
});
