// The game on a touch screen in headless Chromium, for the phone and tablet tests: the screen's
// shape, a finger on an object or carried between two points, the game started, a set played by
// touch and a sticker placed. Each test file runs in a process of its own, so the shape, the page's
// address and the count of stickers placed are that file's.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { sleep } from './cdp.mjs';
import { count, letterbox, object, playSetToStickers } from './game.mjs';
import { decodePng } from './png.mjs';

const shotsDir = process.env.TAPALONG_WEB_SHOTS;

export let shape = { w: 1024, h: 480 };
export let placements = 0;  // stickers placed by this file's tests: the browser profile's whole book
let url;

// The address `start` opens.
export function useSite(address) {
  url = address;
}

// A touch screen of this size (CSS pixels), with no mouse.
export async function useScreen(p, w, h) {
  shape = { w, h };
  await p.call('Emulation.setDeviceMetricsOverride', { width: w, height: h, deviceScaleFactor: 1, mobile: true });
  await p.call('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
}

// The 16:9 picture on this file's screen; a reference-screen point and a world point on the page.
export const fit = () => letterbox(shape.w, shape.h);
export const refToPage = (at) => fit().refToPage(at);
export const worldToPage = (at) => fit().worldToPage(at);

export async function pointOf(p, path) {
  const at = await p.evaluate(`Module.tapPoint(${JSON.stringify(path)})`);
  assert.ok(at, `no object ${path} to touch`);
  return refToPage(at);
}
export async function touchObject(p, path) {
  const at = await pointOf(p, path);
  await p.touch(at.x, at.y);
}
// A finger put down, carried in small steps and lifted.
export async function touchDrag(p, from, to) {
  await p.call('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: from.x, y: from.y, id: 1 }] });
  for (let k = 1; k <= 10; k++) {
    await sleep(40);
    const x = from.x + (to.x - from.x) * k / 10, y = from.y + (to.y - from.y) * k / 10;
    await p.call('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y, id: 1 }] });
  }
  await sleep(80);
  await p.call('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

export const named = (d, name) => d.objects.find((o) => o.path === name || o.path.endsWith('/' + name));
export const shot = async (p, name) => {
  const png = await p.screenshot();
  if (shotsDir) writeFileSync(join(shotsDir, name), png);
  return decodePng(png);
};

export async function start(p) {
  await p.call('Page.bringToFront');
  await p.navigate(url);
  await p.waitFor('window.tapalong && window.tapalong.started', 30000, 'the game to start');
  await p.waitFor(`Module.dump().scene === 'LevelScreen'`, 10000, 'the level screen');
  await sleep(300);
  if (shape.w > shape.h) await closeRatePrompt(p);
}

// After the third and the tenth set the level screen offers the rate prompt; a child closes it.
export async function closeRatePrompt(p) {
  const open = `Module.dump().objects.some(o => o.path.endsWith('RateUsPanel') && o.activeInHierarchy)`;
  if (!(await p.evaluate(open))) return;
  await touchObject(p, 'CloseRateButton');
  await p.waitFor(`!(${open})`, 5000, 'the rate prompt to close');
}

// From the level screen, the first card's set answered by touch up to the sticker book.
export async function playSetByTouch(p) {
  await closeRatePrompt(p);
  await playSetToStickers(p, (path) => touchObject(p, path), `${shape.w}x${shape.h}: `);
}

export const pageToWorld = (at) => fit().pageToWorld(at);
export const whole = ({ x, y }) => ({ x: Math.round(x), y: Math.round(y) });

// In the book, sticker2 carried by a finger to about a world point and let go there. Returns the
// sticker's picture, where it lies and where the finger's lift puts it: the lift point plus where
// on the sticker the finger took it.
export async function placeSticker(p, target) {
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
