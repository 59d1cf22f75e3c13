// One book in one browser on a tablet, in headless Chromium with touch only: two tabs keep one book,
// and cleared site data is noticed. A file of its own, so it runs beside tablet.test.mjs.
//   node --test tests/web/   (scripts/web test builds what it needs first)
// TAPALONG_WEB_OUT: the built page (default build-web/); TAPALONG_WEB_SHOTS: keep screenshots there.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { openSite, sleep } from './cdp.mjs';
import { named, placeSticker, placements, playSetByTouch, shape, shot, start, touchObject, useScreen, useSite } from './touch.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = process.env.TAPALONG_WEB_OUT || join(root, 'build-web');

let site, browser, page, url;

before(async () => {
  site = await openSite(pageDir, { width: shape.w, height: shape.h });
  ({ browser, page, url } = site);
  useSite(url);
});

after(() => site?.close());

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
