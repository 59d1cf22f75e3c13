// Two children on one browser profile: a grown-up adds the second behind the gate, each child
// places a sticker in their own book, and after reloads each book holds only its own sticker.
//   node --test tests/web/family.test.mjs   (scripts/web test builds what it needs first)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { openSite, sleep } from './cdp.mjs';
import { letterbox, object, pagePoint, playSetToStickers, sceneLoaded } from './game.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = process.env.TAPALONG_WEB_OUT || join(root, 'build-web');
const shotsDir = process.env.TAPALONG_WEB_SHOTS;

const W = 960, H = 540;
const box = letterbox(W, H);

let site, page, url;
before(async () => {
  site = await openSite(pageDir, { width: W, height: H });
  ({ page, url } = site);
});
after(() => site?.close());

const dump = () => page.evaluate('Module.dump()');
const shown = (name) => `Module.dump().objects.some(o => o.path.endsWith(${JSON.stringify(name)}) && o.activeInHierarchy)`;

async function click(path) {
  const at = await pagePoint(page, box, path);
  await page.click(at.x, at.y);
}

async function typeText(text) {
  for (const ch of text) {
    const code = ch.toUpperCase().charCodeAt(0);
    await page.call('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, text: ch, windowsVirtualKeyCode: code,
      nativeVirtualKeyCode: code });
    await page.call('Input.dispatchKeyEvent', { type: 'keyUp', key: ch, windowsVirtualKeyCode: code,
      nativeVirtualKeyCode: code });
  }
}

// The scene has been loaded n times since the page started.
const loaded = (name, n) => `window.tapalong.events.filter(e => e.event === 'scene' && e.name === ${JSON.stringify(name)} && e.phase === 'loaded').length >= ${n}`;

async function started(scene) {
  await page.waitFor('window.tapalong && window.tapalong.started', 30000, 'the game to start');
  await page.waitFor(sceneLoaded(scene), 10000, `the first scene, ${scene}`);
  await sleep(300);
}

// From the level screen: a set answered right, then the offered sticker `name` tapped where it lies
// (a tap is a placement), kept in IndexedDB. Returns where it was placed.
async function placeSticker(name) {
  await playSetToStickers(page, click);
  const d = await dump();
  const at = object(d, name).position;
  const synced = await page.evaluate('window.tapalong.syncs');
  await click(name);
  await page.waitFor(`window.tapalong.events.some(e => e.event === 'log' && e.text === 'sticker placed')`, 5000,
    'the sticker placed');
  await page.waitFor(`window.tapalong.syncs > ${synced}`, 5000, 'the placement kept in IndexedDB');
  return at;
}

// The stickers of earlier visits in the book of the child playing.
async function bookShown() {
  await playSetToStickers(page, click);
  return (await dump()).objects.filter((o) => o.path === 'Sticker' && o.active).map((o) => o.position);
}

test('two children in one profile: each book kept on its own across reloads', { timeout: 240000 }, async () => {
  await page.navigate(url);
  await started('LevelScreen');
  const first = await placeSticker('sticker1');
  await page.waitFor(loaded('LevelScreen', 2), 8000, 'back to the level screen');
  await sleep(300);

  // A grown-up adds a second child behind the gate.
  await click('SettingsButton');
  await page.waitFor(shown('SettingsPanel'), 5000, 'the settings');
  await click('ChildrenButton');
  await page.waitFor(shown('ParentGatePanel'), 5000, 'the gate');
  await sleep(250);
  await typeText(String(new Date().getFullYear() - 35));
  await click('ConfirmButton');
  await page.waitFor(shown('ChildrenPanel'), 5000, 'the list of children');
  await click('AddChildButton');
  await page.waitFor(shown('ChildEditor'), 5000, 'the editor');
  await sleep(250);
  await click('PickPicture4');
  await typeText('Ada');
  await page.waitFor(`Module.dump().objects.find(o => o.path.endsWith('ChildNameInput')).text === 'Ada'`, 5000,
    'the name typed');
  const synced = await page.evaluate('window.tapalong.syncs');
  await click('SaveChildButton');
  await page.waitFor(`window.tapalong.syncs > ${synced}`, 5000, 'the family kept in IndexedDB');

  // From now on the game asks who is playing; the second child's book starts empty.
  await page.reload();
  await started('WhoIsPlaying');
  if (shotsDir) writeFileSync(join(shotsDir, 'who-is-playing.png'), await page.screenshot());
  let d = await dump();
  assert.equal(object(d, 'WhoIsPlaying/ChildPicture1').sprite, 'cat');
  assert.equal(object(d, 'WhoIsPlaying/ChildPicture1/NamePill/Name').text, 'Ada');
  await click('ChildPicture1');
  await page.waitFor(sceneLoaded('LevelScreen'), 8000, 'the second child\'s level screen');
  await sleep(300);
  const second = await placeSticker('sticker2');

  await page.reload();
  await started('WhoIsPlaying');
  await click('ChildPicture0');
  await page.waitFor(sceneLoaded('LevelScreen'), 8000, 'the first child\'s level screen');
  await sleep(300);
  assert.deepEqual(await bookShown(), [first], 'the first child\'s book: their sticker only');
  await click('HomeButton');
  await page.waitFor(loaded('LevelScreen', 2), 8000, 'home');
  await sleep(300);
  await click('ChildButton');
  await page.waitFor(loaded('WhoIsPlaying', 2), 8000, 'who is playing');
  await sleep(300);
  await click('ChildPicture1');
  await page.waitFor(loaded('LevelScreen', 3), 8000, 'the second child\'s level screen');
  await sleep(300);
  assert.deepEqual(await bookShown(), [second], 'the second child\'s book: their sticker only');

  // Without a network the installed game still asks who is playing and keeps every book.
  await page.waitFor(`navigator.serviceWorker.getRegistration().then(r => !!(r && r.active && r.active.state === 'activated'))`,
    20000, 'the service worker to keep the game');
  await site.stopServer();
  try {
    await page.reload();
    await started('WhoIsPlaying');
    d = await dump();
    assert.equal(object(d, 'WhoIsPlaying/ChildPicture1/NamePill/Name').text, 'Ada', 'offline: both children');
    await click('ChildPicture0');
    await page.waitFor(sceneLoaded('LevelScreen'), 8000, 'offline: the first child\'s level screen');
    await sleep(300);
    assert.deepEqual(await bookShown(), [first], 'offline: the first child\'s book');
  } finally {
    await site.startServer();
  }
  assert.deepEqual(page.errors, []);
});
