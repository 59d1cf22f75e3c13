// The game on a phone or tablet, in headless Chromium with touch only: fingers land where they
// touch in every shape of screen, an upright screen asks to be turned, the parent gate opens with
// its number pad, two tabs keep one book, and cleared site data is noticed.
//   node --test tests/web/   (scripts/web test builds what it needs first)
// TAPALONG_WEB_OUT: the built page (default build-web/); TAPALONG_WEB_SHOTS: keep screenshots there.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { openSite, sleep } from './cdp.mjs';
import { count, object, playSetToStickers, published } from './game.mjs';
import { decodePng, meanColour } from './png.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = process.env.TAPALONG_WEB_OUT || join(root, 'build-web');
const shotsDir = process.env.TAPALONG_WEB_SHOTS;

let site, browser, page, url;
let shape = { w: 1024, h: 480 };
let placements = 0;  // stickers placed by this file's tests: the browser profile's whole book

before(async () => {
  site = await openSite(pageDir, { width: shape.w, height: shape.h });
  ({ browser, page, url } = site);
});

after(() => site?.close());

// A touch screen of this size (CSS pixels), with no mouse.
async function useScreen(p, w, h) {
  shape = { w, h };
  await p.call('Emulation.setDeviceMetricsOverride', { width: w, height: h, deviceScaleFactor: 1, mobile: true });
  await p.call('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
}

// The 16:9 picture as large as fits, centred; a reference-screen point and a world point on the page.
const fit = () => {
  const scale = Math.min(shape.w / 1920, shape.h / 1080);
  return { scale, ox: (shape.w - 1920 * scale) / 2, oy: (shape.h - 1080 * scale) / 2 };
};
const refToPage = ([x, y]) => { const f = fit(); return { x: f.ox + x * f.scale, y: f.oy + y * f.scale }; };
const worldToPage = ([x, y]) => refToPage([960 + x * 108, 540 - y * 108]);

async function pointOf(p, path) {
  const at = await p.evaluate(`Module.tapPoint(${JSON.stringify(path)})`);
  assert.ok(at, `no object ${path} to touch`);
  return refToPage(at);
}
async function touchObject(p, path) {
  const at = await pointOf(p, path);
  await p.touch(at.x, at.y);
}
// A finger put down, carried in small steps and lifted.
async function touchDrag(p, from, to) {
  await p.call('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: from.x, y: from.y, id: 1 }] });
  for (let k = 1; k <= 10; k++) {
    await sleep(40);
    const x = from.x + (to.x - from.x) * k / 10, y = from.y + (to.y - from.y) * k / 10;
    await p.call('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y, id: 1 }] });
  }
  await sleep(80);
  await p.call('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

const named = (d, name) => d.objects.find((o) => o.path === name || o.path.endsWith('/' + name));
const shot = async (p, name) => {
  const png = await p.screenshot();
  if (shotsDir) writeFileSync(join(shotsDir, name), png);
  return decodePng(png);
};

async function start(p) {
  await p.call('Page.bringToFront');
  await p.navigate(url);
  await p.waitFor('window.tapalong && window.tapalong.started', 30000, 'the game to start');
  await p.waitFor(`Module.dump().scene === 'LevelScreen'`, 10000, 'the level screen');
  await sleep(300);
  if (shape.w > shape.h) await closeRatePrompt(p);
}

// After the third and the tenth set the level screen offers the rate prompt; a child closes it.
async function closeRatePrompt(p) {
  const open = `Module.dump().objects.some(o => o.path.endsWith('RateUsPanel') && o.activeInHierarchy)`;
  if (!(await p.evaluate(open))) return;
  await touchObject(p, 'CloseRateButton');
  await p.waitFor(`!(${open})`, 5000, 'the rate prompt to close');
}

// From the level screen, the first card's set answered by touch up to the sticker book.
async function playSetByTouch(p) {
  await closeRatePrompt(p);
  await playSetToStickers(p, (path) => touchObject(p, path), `${shape.w}x${shape.h}: `);
}

const pageToWorld = ({ x, y }) => { const f = fit(); return [((x - f.ox) / f.scale - 960) / 108, (540 - (y - f.oy) / f.scale) / 108]; };
const whole = ({ x, y }) => ({ x: Math.round(x), y: Math.round(y) });

// In the book, sticker2 carried by a finger to about a world point and let go there. Returns the
// sticker's picture, where it lies and where the finger's lift puts it: the lift point plus where
// on the sticker the finger took it.
async function placeSticker(p, target) {
  const placed0 = await count(p, `e.event === 'log' && e.text === 'sticker placed'`);
  const synced = await p.evaluate('window.tapalong.syncs');
  const offered = object(await p.evaluate('Module.dump()'), 'sticker2');
  const from = whole(await pointOf(p, 'sticker2')), to = whole(worldToPage(target));
  const took = pageToWorld(from), lifted = pageToWorld(to);
  const expected = [0, 1].map((i) => lifted[i] + offered.position[i] - took[i]);
  await touchDrag(p, from, to);
  await p.waitFor(`window.tapalong.events.filter(e => e.event === 'log' && e.text === 'sticker placed').length > ${placed0}`,
    5000, 'the sticker to be let go');
  await p.waitFor(`window.tapalong.syncs > ${synced}`, 5000, 'the placement to reach IndexedDB');
  placements++;
  const at = object(await p.evaluate('Module.dump()'), 'sticker2').position;
  await p.waitFor(`Module.dump().scene === 'LevelScreen'`, 6000, 'back to the level screen');
  return { sprite: offered.sprite, at, expected };
}

for (const [w, h] of [[844, 390], [1024, 480], [1024, 700], [1280, 720]]) {
  test(`${w}x${h}, touch only: a whole set plays and a sticker lands where the finger lifts`, { timeout: 90000 }, async () => {
    await useScreen(page, w, h);
    await start(page);
    await playSetByTouch(page);
    const { at, expected } = await placeSticker(page, [-4.5, 2.25]);
    // within one CSS pixel of where the finger lifted
    const pixel = 1 / (fit().scale * 108);
    assert.ok(Math.abs(at[0] - expected[0]) <= pixel && Math.abs(at[1] - expected[1]) <= pixel,
      `sticker2 landed at ${at}, the finger's lift puts it at ${expected.map((v) => v.toFixed(3))} (a pixel is ${pixel.toFixed(3)} units)`);
    assert.deepEqual(page.errors, []);
  });
}

// A still screen draws nothing: only the frames where something moved are drawn.
test('a still level screen skips the frames in which nothing changed', { timeout: 30000 }, async () => {
  await sleep(1000);
  const a = await page.evaluate('Module.frames()');
  await sleep(3000);
  const b = await page.evaluate('Module.frames()');
  const drawn = b.drawn - a.drawn, skipped = b.skipped - a.skipped;
  assert.ok(drawn + skipped >= 30, `frames ran: ${drawn + skipped}`);
  assert.ok(drawn < skipped, `drawn ${drawn} of ${drawn + skipped} frames of a still screen`);
});

for (const [w, h] of [[390, 844], [768, 1024]]) {
  test(`${w}x${h}, upright: the turn-me picture shows until the screen is turned`, { timeout: 60000 }, async () => {
    await useScreen(page, w, h);
    await start(page);
    await page.waitFor(`Module.dump().objects.some(o => o.path === 'Orientation/RotateHint' && o.activeInHierarchy)`,
      5000, 'the turn-me picture');
    const picture = await shot(page, `turn-me-${w}x${h}.png`);
    // The picture fills the width; above and below it, its sky and its grass go on to the edges.
    const f = fit();
    const sky = meanColour(picture, 0, 0, w, Math.max(1, f.oy - 2));
    const grass = meanColour(picture, 0, h - Math.max(1, f.oy - 2), w, h);
    assert.ok(sky[2] > 200 && sky[2] > sky[0] + 40, `the bar above is sky blue: ${sky.map(Math.round)}`);
    assert.ok(grass[1] > grass[0] + 40 && grass[1] > grass[2], `the bar below is grass green: ${grass.map(Math.round)}`);
    // A finger on a card reaches only the picture.
    await touchObject(page, 'LevelButton0');
    await sleep(800);
    assert.equal((await page.evaluate('Module.dump()')).scene, 'LevelScreen', 'a card was pressed through the picture');

    await useScreen(page, h, w);
    await page.waitFor(`!Module.dump().objects.some(o => o.path === 'Orientation/RotateHint' && o.activeInHierarchy)`,
      5000, 'the picture to go once turned');
    await closeRatePrompt(page);
    await touchObject(page, 'LevelButton0');
    await page.waitFor(`Module.dump().scene === 'GameScene'`, 10000, 'the card to open its game once turned');
    assert.deepEqual(page.errors, []);
  });
}

for (const [w, h] of [[844, 390], [1024, 480], [1024, 700], [1280, 720]])
test(`${w}x${h}: the parent gate opens with its number pad for a grown-up and not for a child`, { timeout: 60000 }, async () => {
  await useScreen(page, w, h);
  await start(page);
  await page.evaluate('window.__opened = []; window.open = (u) => { window.__opened.push(String(u)); return null; }');
  const gateOpen = `Module.dump().objects.some(o => o.path.endsWith('ParentGatePanel') && o.activeInHierarchy)`;
  const ask = async (year) => {
    await touchObject(page, 'privacy');
    await page.waitFor(gateOpen, 5000, 'the parent gate');
    for (const digit of String(year)) {
      await touchObject(page, `GateKey${digit}`);
      await sleep(60);
    }
    await page.waitFor(`Module.dump().objects.find(o => o.path.endsWith('YearInput')).text === '${year}'`, 5000,
      `the year ${year} keyed on the pad`);
    await touchObject(page, 'ConfirmButton');
  };
  await touchObject(page, 'SettingsButton');
  await page.waitFor(`Module.dump().objects.some(o => o.path.endsWith('SettingsPanel') && o.activeInHierarchy)`,
    5000, 'the settings panel');
  const now = new Date().getFullYear();
  await ask(now - 4);
  await page.waitFor(`window.tapalong.events.some(e => ${published('OnShakeParent')})`, 5000, 'the gate to shake');
  await page.waitFor(`!(${gateOpen})`, 5000, 'the gate to close after a child\'s year');
  assert.deepEqual(await page.evaluate('window.__opened'), [], 'a child\'s year opened a link');

  await ask(now - 35);
  await page.waitFor('window.__opened.length > 0', 5000, 'the link to be opened');
  await shot(page, `gate-pad-${w}x${h}.png`);
  assert.deepEqual(await page.evaluate('window.__opened'), ['https://www.example.com/privacy-policy-tapalong/']);
  assert.ok(!(await page.evaluate(gateOpen)), 'the gate is closed after the link opened');
  await touchObject(page, 'closeSettings');
  assert.deepEqual(page.errors, []);
});

// Both tabs' stickers are in the book after a reload; the tab that let go writes nothing more.
test('two tabs keep one book: the second takes it over and both stickers are kept', { timeout: 150000 }, async () => {
  await useScreen(page, 1024, 480);
  await start(page);
  assert.equal(await page.evaluate('window.tapalong.book'), 'held');

  const second = await browser.newPage();
  try {
    await useScreen(second, 1024, 480);
    await second.navigate(url);
    await second.waitFor(`window.tapalong && window.tapalong.book === 'elsewhere'`, 30000, 'the already-open screen');
    await second.waitFor(`!!document.getElementById('tapalong-elsewhere')`, 5000, 'the already-open screen');
    await shot(second, 'already-open.png');
    assert.equal(await second.evaluate('window.tapalong.started'), false, 'the second tab does not start a game');

    // The first tab places a sticker; the second still waits. (A tab in the background is
    // slowed down by the browser, so the one played is brought to the front.)
    await page.call('Page.bringToFront');
    await playSetByTouch(page);
    const first = await placeSticker(page, [-5.5, 2.5]);
    const firstSyncs = await page.evaluate('window.tapalong.syncs');

    // The second tab's play button: the first lets go, the second loads the book and plays.
    const play = await second.evaluate(`(() => { const r = document.querySelector('#tapalong-elsewhere button').getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
    await second.call('Page.bringToFront');
    await second.touch(play.x, play.y);
    await second.waitFor('window.tapalong.started', 30000, 'the game to start in the second tab');
    await page.waitFor(`window.tapalong.book === 'moved' && !!document.getElementById('tapalong-moved')`, 5000,
      'the first tab to say the game moved');
    assert.equal(await second.evaluate('window.tapalong.book'), 'held');
    await second.waitFor(`Module.dump().scene === 'LevelScreen'`, 10000, 'the level screen in the second tab');
    await sleep(300);
    await playSetByTouch(second);
    const placed = await placeSticker(second, [5.5, 2.5]);
    assert.equal(await page.evaluate('window.tapalong.syncs'), firstSyncs, 'the first tab wrote after letting go');

    // Back in the first tab, its play button takes the game back: it reloads with the book as
    // the second left it, and the second now says the game moved.
    await page.call('Page.bringToFront');
    const again = await page.evaluate(`(() => { const r = document.querySelector('#tapalong-moved button').getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
    await page.touch(again.x, again.y);
    await page.waitFor(`window.tapalong && window.tapalong.started && window.tapalong.book === 'held'`, 30000,
      'the first tab to start again with the book');
    await second.waitFor(`window.tapalong.book === 'moved'`, 5000, 'the second tab to let go');
    await page.waitFor(`Module.dump().scene === 'LevelScreen'`, 10000, 'the level screen again');
    await sleep(300);
    await playSetByTouch(page);
    const book = (await page.evaluate('Module.dump()')).objects.filter((o) => o.path === 'Sticker' && o.active);
    for (const s of [first, placed]) {
      assert.ok(book.some((o) => o.sprite === s.sprite && o.position.every((v, i) => Math.abs(v - s.at[i]) < 1e-3)),
        `the ${s.sprite} placed at ${s.at} is not in the book: ${JSON.stringify(book.map((o) => [o.sprite, o.position]))}`);
    }
    assert.deepEqual(second.errors, []);
    assert.deepEqual(page.errors, []);
  } finally {
    await second.call('Page.close').catch(() => {});
  }
});

// The site's data cleared while a game runs: the next write finds the database gone, opens it
// again and writes everything, so nothing is lost and nothing failed is counted as saved.
test('cleared site data while playing: the book is written again', { timeout: 60000 }, async () => {
  await useScreen(page, 1024, 480);
  await start(page);
  await page.waitFor(`window.tapalong.book === 'held'`, 5000, 'the book held');
  const origin = url.replace(/\/$/, '');
  await page.call('Storage.clearDataForOrigin', { origin, storageTypes: 'indexeddb' });
  await sleep(300);
  const synced = await page.evaluate('window.tapalong.syncs');
  await touchObject(page, 'SettingsButton');
  await page.waitFor(`Module.dump().objects.some(o => o.path.endsWith('SettingsPanel') && o.activeInHierarchy)`,
    5000, 'the settings panel');
  const was = named(await page.evaluate('Module.dump()'), 'MusicText').text;
  await touchObject(page, 'music');
  await page.waitFor(`Module.dump().objects.find(o => o.path.endsWith('MusicText')).text !== '${was}'`, 5000, 'the music switched');
  await page.waitFor(`window.tapalong.syncs > ${synced}`, 5000, 'the write to finish');
  assert.equal(await page.evaluate('window.tapalong.syncError'), null);
  assert.ok(await page.evaluate(`window.tapalong.events.some(e => e.event === 'page' && e.what === 'data-reopened')`),
    'the write found the database gone and opened it again');
  assert.equal(await page.evaluate(`!!document.getElementById('tapalong-not-saved')`), false, 'no warning once saved');

  await page.reload();
  await page.waitFor('window.tapalong && window.tapalong.started', 30000, 'the game to start again');
  await page.waitFor(`Module.dump().scene === 'LevelScreen'`, 10000, 'the level screen again');
  assert.notEqual(named(await page.evaluate('Module.dump()'), 'MusicText').text, was, 'the switch was kept');
  // the whole book came back with it: every sticker placed before
  await playSetByTouch(page);
  const book = (await page.evaluate('Module.dump()')).objects.filter((o) => o.path === 'Sticker' && o.active);
  assert.equal(book.length, placements, 'the stickers in the book after the data was cleared');
  assert.deepEqual(page.errors, []);
});
