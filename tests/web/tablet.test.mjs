// The game on a phone or tablet, in headless Chromium with touch only: fingers land where they
// touch in every shape of screen, an upright screen asks to be turned and the parent gate opens with
// its number pad (two tabs and cleared site data: tabs.test.mjs).
//   node --test tests/web/   (scripts/web test builds what it needs first)
// TAPALONG_WEB_OUT: the built page (default build-web/); TAPALONG_WEB_SHOTS: keep screenshots there.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { openSite, sleep } from './cdp.mjs';
import { published } from './game.mjs';
import { meanColour } from './png.mjs';
import { closeRatePrompt, fit, placeSticker, playSetByTouch, shape, shot, start, touchObject, useScreen, useSite } from './touch.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = process.env.TAPALONG_WEB_OUT || join(root, 'build-web');

let site, page;

before(async () => {
  site = await openSite(pageDir, { width: shape.w, height: shape.h });
  ({ page } = site);
  useSite(site.url);
});

after(() => site?.close());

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
