// The game in headless Chromium: the built page (build-web/) served on 127.0.0.1, played through
// real touch and mouse input, read back through the same object tree and trace the headless
// runner gives the desktop tests.
//   node --test tests/web/   (scripts/web test builds what it needs first)
// TAPALONG_WEB_OUT: the built page (default build-web/); TAPALONG_BIN: the desktop binary that
// draws the reference picture (default build/tapalong).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { openSite, sleep } from './cdp.mjs';
import { activeBoard, letterbox, object, pagePoint as pointOn, playSetToStickers, rightButton, sceneLoaded } from './game.mjs';
import { decodePng, meanColour } from './png.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = process.env.TAPALONG_WEB_OUT || join(root, 'build-web');
const desktopBin = process.env.TAPALONG_BIN || join(root, 'build/tapalong');
const shotsDir = process.env.TAPALONG_WEB_SHOTS;  // keep the screenshots here when set

// Not 16:9, so the picture must letterbox: bars left and right.
const W = 1024, H = 480;
const box = letterbox(W, H);
const { scale, ox, oy } = box;

let site, page, url;

before(async () => {
  site = await openSite(pageDir, { width: W, height: H });
  ({ page, url } = site);
});

after(() => site?.close());

const events = () => page.evaluate('window.tapalong.events');
const dump = () => page.evaluate('Module.dump()');

// Where on the page the runner's `tap PATH` would press.
const pagePoint = (path) => pointOn(page, box, path);

async function save(name, png) {
  if (shotsDir) writeFileSync(join(shotsDir, name), png);
}

// The desktop runner's picture of the level screen, at the reference size.
function referenceShot() {
  const dir = mkdtempSync(join(tmpdir(), 'tapalong-ref-'));
  try {
    writeFileSync(join(dir, 's.txt'), `frames 3\nscreenshot ${join(dir, 'ref.png')}\nquit\n`);
    execFileSync(desktopBin, ['--headless', '--script', join(dir, 's.txt'), '--data-dir', join(dir, 'data'),
        '--cache-dir', join(dir, 'cache')], {
      env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }, stdio: 'pipe',
    });
    return decodePng(readFileSync(join(dir, 'ref.png')));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test('the level screen is drawn, letterboxed, as the desktop draws it', { timeout: 60000 }, async () => {
  await page.navigate(url);
  await page.waitFor('window.tapalong && window.tapalong.started', 30000, 'the game to start');
  await page.waitFor(sceneLoaded('LevelScreen'), 10000, 'the level screen');
  await page.waitFor('Module.dump().objects.length > 0', 5000);
  await sleep(500);  // a few frames drawn
  const png = await page.screenshot();
  await save('level-screen.png', png);
  const shot = decodePng(png);
  assert.equal(shot.width, W);
  assert.equal(shot.height, H);

  // The bars beside the 16:9 picture continue the background: plain, in about its top row's
  // colour above the middle and its bottom row's below (the picture's rows also hold what is
  // drawn over the background, hence the margin).
  const ref = referenceShot();
  const edge = { top: meanColour(ref, 0, 0, 1920, 1), bottom: meanColour(ref, 0, 1079, 1920, 1080) };
  const seen = { top: [], bottom: [] };
  for (const x of [2, Math.floor(ox) - 3, W - 3, Math.ceil(W - ox) + 2])
    for (const [y, half] of [[2, 'top'], [H / 2 - 3, 'top'], [H / 2 + 3, 'bottom'], [H - 3, 'bottom']]) {
      const c = meanColour(shot, x, y, x + 1, y + 1);
      const d = Math.max(...c.map((v, i) => Math.abs(v - edge[half][i])));
      assert.ok(d <= 20, `bar pixel at ${x},${y} is ${c} where the background's ${half} edge is ${edge[half].map(Math.round)}`);
      seen[half].push(c.join());
    }
  assert.equal(new Set(seen.top).size, 1, `the upper bars are plain: ${seen.top}`);
  assert.equal(new Set(seen.bottom).size, 1, `the lower bars are plain: ${seen.bottom}`);

  // Inside, a 16x9 grid of cells matches the desktop's picture of the same screen.
  let worst = 0, where = '';
  for (let gy = 0; gy < 9; gy++)
    for (let gx = 0; gx < 16; gx++) {
      const r = meanColour(ref, gx * 120, gy * 120, (gx + 1) * 120, (gy + 1) * 120);
      const cx0 = ox + gx * 120 * scale, cy0 = oy + gy * 120 * scale;
      // a pixel in from each edge: scaling blurs across cell borders
      const b = meanColour(shot, cx0 + 1, cy0 + 1, cx0 + 120 * scale - 1, cy0 + 120 * scale - 1);
      const d = Math.max(...r.map((v, i) => Math.abs(v - b[i])));
      if (d > worst) [worst, where] = [d, `cell ${gx},${gy}: desktop ${r.map(Math.round)} browser ${b.map(Math.round)}`];
    }
  assert.ok(worst < 24, `the browser's level screen differs from the desktop's: ${where}`);
});

test('a touch on a level card opens the game and the sound', { timeout: 30000 }, async () => {
  const at = await pagePoint('LevelButton0');
  await page.touch(at.x, at.y);
  await page.waitFor(sceneLoaded('GameScene'), 10000, 'the game scene');
  await page.waitFor("window.tapalong.audio === 'running'", 5000, 'the sound to open after the tap');
  const isQuestion = (e) => e.event === 'audio' && e.source === 'QuestionAudio' && e.action === 'play' &&
    e.clip === 'audio/questions/which-color-is';
  await page.waitFor(`window.tapalong.events.some(${isQuestion})`, 5000, 'the first question to be spoken');
  // The tap that chose the level opened the sound, so the first question is heard from its start.
  const all = await events();
  const opened = all.findIndex((e) => e.event === 'page' && e.what === 'audio-running');
  assert.ok(opened >= 0 && opened < all.findIndex(isQuestion), 'the sound opens before the first question');
});

test('a question answered by mouse: wrong, then right', { timeout: 30000 }, async () => {
  let d = await dump();
  assert.equal(d.scene, 'GameScene');
  assert.equal(object(d, 'ScoreText').text, '1/5');
  const caption = object(d, 'QuestionText').text;
  const m = /^Which color is (.+)\?$/.exec(caption);
  assert.ok(m, `caption: ${caption}`);
  const shown = [0, 1, 2, 3].map((k) => object(d, `GameBoards/ColorBoard/btn${k}`))
    .filter((b) => b.activeInHierarchy && typeof b.sprite === 'string');
  assert.equal(shown.length, 4);
  const right = shown.filter((b) => b.sprite === m[1]);
  assert.equal(right.length, 1, 'the asked colour is on the board exactly once');
  const wrong = shown.find((b) => b.sprite !== m[1]);

  await save('question.png', await page.screenshot());
  let at = await pagePoint(wrong.path);
  await page.click(at.x, at.y);
  await page.waitFor("window.tapalong.events.some(e => e.event === 'publish' && e.type === 'OnWrong')", 5000, 'OnWrong');
  d = await dump();
  assert.equal(object(d, 'Mascot').anim, 'No');
  assert.equal(object(d, 'ScoreText').text, '1/5', 'a wrong answer leaves the progress');

  at = await pagePoint(right[0].path);
  await page.click(at.x, at.y);
  await page.waitFor("window.tapalong.events.some(e => e.event === 'publish' && e.type === 'OnCorrect')", 5000, 'OnCorrect');
  d = await dump();
  assert.equal(object(d, 'Mascot').anim, 'Yes');
  assert.equal(object(d, 'AudioFx').clip, 'audio/fx/correct');
  await save('answered.png', await page.screenshot());
  assert.equal(object(d, 'ScoreText').text, '2/5');
  // the next question follows the reward
  await page.waitFor(
    "window.tapalong.events.filter(e => e.event === 'publish' && e.type === 'ColorGame').length === 2", 8000,
    'the second question');
  const published = (await events()).filter((e) => e.event === 'publish');
  assert.equal(published.filter((e) => e.type === 'OnCorrect').length, 1);
  assert.equal(published.filter((e) => e.type === 'OnWrong').length, 1);
  assert.deepEqual(page.errors, []);
});

test('every level opens its game and takes a right answer', { timeout: 120000 }, async () => {
  const home = async () => {
    const at = await pagePoint('HomeButton');
    await page.click(at.x, at.y);
    await page.waitFor(`Module.dump().scene === 'LevelScreen'`, 5000, 'the level screen');
  };
  const published = (type) =>
    `window.tapalong.events.filter(e => e.event === 'publish' && e.type === ${JSON.stringify(type)})`;
  await home();
  const boards = new Set();
  for (let level = 0; level < 12; level++) {
    const asked = await page.evaluate(`${published('QuestionAudio')}.length`);
    const right = await page.evaluate(`${published('OnCorrect')}.length`);
    let at = await pagePoint(`LevelButton${level}`);
    await page.click(at.x, at.y);
    await page.waitFor(`${published('QuestionAudio')}.length > ${asked}`, 5000, `level ${level}'s question`);
    const d = await dump();
    assert.equal(d.scene, 'GameScene');
    const board = activeBoard(d);
    boards.add(board);
    const spoken = (await page.evaluate(published('QuestionAudio'))).at(-1).data[1];
    at = await pagePoint(rightButton(d, board, spoken));
    await page.click(at.x, at.y);
    await page.waitFor(`${published('OnCorrect')}.length > ${right}`, 5000, `level ${level}: the right answer on ${board}`);
    assert.equal(object(await dump(), 'Mascot').anim, 'Yes', `level ${level}`);
    if (level === 1) await save('letters.png', await page.screenshot());
    await home();
  }
  assert.deepEqual([...boards].sort(),
    ['ColorBoard', 'DifferentBoard', 'LettersBoard', 'NumberBoard', 'ShapesBoard', 'SizeBoard']);
  assert.deepEqual(page.errors, []);
});

test('the music switch is kept in the browser across a reload', { timeout: 60000 }, async () => {
  const text = async (name) => (await dump()).objects.find((o) => o.path.endsWith(name)).text;
  assert.equal(await text('MusicText'), 'On');
  const synced = await page.evaluate('window.tapalong.syncs');
  let at = await pagePoint('SettingsButton');
  await page.click(at.x, at.y);
  at = await pagePoint('music');
  await page.click(at.x, at.y);
  await page.waitFor(`Module.dump().objects.find(o => o.path.endsWith('MusicText')).text === 'Off'`, 5000, 'music off');
  // written to IndexedDB once the switch is committed
  await page.waitFor(`window.tapalong.syncs > ${synced}`, 5000, 'the saved data to reach IndexedDB');
  assert.equal(await page.evaluate('window.tapalong.syncError'), null);

  await page.reload();
  await page.waitFor('window.tapalong && window.tapalong.started', 30000, 'the game to start again');
  await page.waitFor(sceneLoaded('LevelScreen'), 10000, 'the level screen again');
  const d = await dump();
  assert.equal(object(d, d.objects.find((o) => o.path.endsWith('MusicText')).path).text, 'Off');
  assert.equal(d.objects.find((o) => o.path.endsWith('MusicManager')).playing, false, 'no music after the reload');
});


// A parent's link leaves the game only through the gate: a wrong year opens nothing, a grown-up's
// year opens the privacy page once. The browser's window.open is the link opener here; it is
// replaced by a recorder so no page is really opened.
test('a link opens only behind the parent gate', { timeout: 60000 }, async () => {
  await page.evaluate('window.__opened = []; window.open = (u) => { window.__opened.push(String(u)); return null; }');
  const active = async (name) => {
    const o = (await dump()).objects.find((x) => x.path.endsWith(name));
    return !!o && o.activeInHierarchy;
  };
  const typeYear = async (year) => {
    for (const ch of String(year)) {
      const code = ch.charCodeAt(0);
      await page.call('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, code: `Digit${ch}`, text: ch,
        windowsVirtualKeyCode: code, nativeVirtualKeyCode: code });
      await page.call('Input.dispatchKeyEvent', { type: 'keyUp', key: ch, code: `Digit${ch}`,
        windowsVirtualKeyCode: code, nativeVirtualKeyCode: code });
    }
  };
  const field = () => page.evaluate(
    `Module.dump().objects.find(o => o.path.endsWith('YearInput')).text`);
  const askThroughGate = async (year) => {
    const at = await pagePoint('privacy');
    await page.click(at.x, at.y);
    await page.waitFor(`Module.dump().objects.some(o => o.path.endsWith('ParentGatePanel') && o.activeInHierarchy)`,
      5000, 'the parent gate');
    // The page takes typed text from the frame after the field got the focus, as a person's first
    // key would come.
    await sleep(250);
    await typeYear(year);
    await page.waitFor(`Module.dump().objects.find(o => o.path.endsWith('YearInput')).text === '${year}'`, 5000,
      `the year ${year} typed into the gate`);
    const confirm = await pagePoint('ConfirmButton');
    await page.click(confirm.x, confirm.y);
  };

  let at = await pagePoint('SettingsButton');
  await page.click(at.x, at.y);
  await page.waitFor(`Module.dump().objects.some(o => o.path.endsWith('SettingsPanel') && o.activeInHierarchy)`,
    5000, 'the settings panel');

  // A child's year: refused, the gate shakes and closes, nothing is opened.
  const now = new Date().getFullYear();
  await askThroughGate(now - 4);
  await page.waitFor(`!Module.dump().objects.some(o => o.path.endsWith('ParentGatePanel') && o.activeInHierarchy)`,
    5000, 'the gate to close after the refusal');
  assert.deepEqual(await page.evaluate('window.__opened'), [], 'a wrong year opened a link');
  assert.ok(!(await page.evaluate(`window.tapalong.events.some(e => e.event === 'url')`)));

  // A grown-up's year: the privacy page, once.
  await askThroughGate(now - 35);
  await page.waitFor('window.__opened.length > 0', 5000, 'the link to be opened');
  await sleep(300);
  assert.deepEqual(await page.evaluate('window.__opened'), ['https://www.example.com/privacy-policy-tapalong/']);
  assert.ok(!(await active('ParentGatePanel')), 'the gate is closed after the link opened');
  assert.equal(await field(), '', 'the year is not kept for the next parent');

  at = await pagePoint('closeSettings');
  await page.click(at.x, at.y);
  await page.waitFor(`!Module.dump().objects.some(o => o.path.endsWith('SettingsPanel') && o.activeInHierarchy)`,
    5000, 'the settings panel to close');
  assert.deepEqual(page.errors, []);
});

// A mouse click where the runner's `tap PATH` would press.
async function clickObject(path) {
  const at = await pagePoint(path);
  await page.click(at.x, at.y);
}

const { worldToPage } = box;

test('a sticker placed in the book is still there after a reload', { timeout: 120000 }, async () => {
  await playSetToStickers(page, clickObject);
  let d = await dump();
  const offered = object(d, 'sticker2');
  assert.equal(d.objects.filter((o) => o.path === 'Sticker' && o.active).length, 0, 'the book starts empty');
  const target = [-4.5, 2.25];
  const spot = worldToPage(target);
  // The sticker's middle as a 4x4 grid of 8 px cells: some cells differ from the empty page
  // whichever picture was drawn.
  const cells = (shot) => {
    const out = [];
    for (let gy = -2; gy < 2; gy++)
      for (let gx = -2; gx < 2; gx++)
        out.push(meanColour(shot, spot.x + gx * 8, spot.y + gy * 8, spot.x + gx * 8 + 8, spot.y + gy * 8 + 8));
    return out;
  };
  const apart = (a, b) => Math.max(...a.map((c, k) => Math.max(...c.map((v, i) => Math.abs(v - b[k][i])))));
  const empty = cells(decodePng(await page.screenshot()));

  // Pressed, carried up into the book in small steps, let go: as a child's finger would.
  const from = await pagePoint('sticker2');
  const synced = await page.evaluate('window.tapalong.syncs');
  await page.call('Input.dispatchMouseEvent', { type: 'mouseMoved', x: from.x, y: from.y });
  await page.call('Input.dispatchMouseEvent', { type: 'mousePressed', x: from.x, y: from.y, button: 'left', buttons: 1, clickCount: 1 });
  for (let k = 1; k <= 12; k++) {
    await sleep(40);
    const x = from.x + (spot.x - from.x) * k / 12, y = from.y + (spot.y - from.y) * k / 12;
    await page.call('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y, button: 'left', buttons: 1 });
  }
  await sleep(80);
  await page.call('Input.dispatchMouseEvent', { type: 'mouseReleased', x: spot.x, y: spot.y, button: 'left', buttons: 0, clickCount: 1 });
  const released = Date.now();
  await page.waitFor(`window.tapalong.events.some(e => e.event === 'log' && e.text === 'sticker placed')`, 5000,
    'the sticker to be let go');
  d = await dump();
  const placed = object(d, 'sticker2').position;
  assert.ok(Math.abs(placed[0] - target[0]) < 0.1 && Math.abs(placed[1] - target[1]) < 0.1,
    `sticker2 is at ${placed}, not where it was let go (${target})`);
  // the placement is committed, then written to IndexedDB
  await page.waitFor(`window.tapalong.syncs > ${synced}`, 5000, 'the placement to reach IndexedDB');
  assert.equal(await page.evaluate('window.tapalong.syncError'), null);
  // The reward's burst over the sticker is over well before the book closes, 3 s after the placement.
  await sleep(Math.max(0, 2300 - (Date.now() - released)));
  const placedPng = await page.screenshot();
  assert.equal((await dump()).scene, 'StickerScene', 'the book is still open for the picture');
  await save('sticker-placed.png', placedPng);
  const shown = cells(decodePng(placedPng));

  await page.reload();
  await page.waitFor('window.tapalong && window.tapalong.started', 30000, 'the game to start again');
  await page.waitFor(sceneLoaded('LevelScreen'), 10000, 'the level screen again');
  await playSetToStickers(page, clickObject);
  d = await dump();
  const kept = d.objects.filter((o) => o.path === 'Sticker' && o.active);
  assert.equal(kept.length, 1, 'one sticker in the book after the reload');
  assert.equal(kept[0].sprite, offered.sprite, 'the same picture');
  kept[0].position.forEach((v, i) =>
    assert.ok(Math.abs(v - placed[i]) < 1e-3, `the kept sticker is at ${kept[0].position}, placed at ${placed}`));
  const png = await page.screenshot();
  await save('sticker-kept.png', png);
  // and it is drawn there: the spot looks as it did just after the placement, not as the empty book
  const now = cells(decodePng(png));
  assert.ok(apart(shown, empty) > 40, `the placed sticker is not seen: the spot differs from the empty page by ${apart(shown, empty)}`);
  assert.ok(apart(now, shown) < 24, `after the reload the spot differs from the placed sticker by ${apart(now, shown)}`);
  assert.deepEqual(page.errors, []);
});

// On a high-density screen (a phone, a tablet, most laptops) the canvas has a pixel for every
// device pixel, so pictures and text are sharp, and a tap still lands where the child touched.
test('the canvas is drawn at the screen\'s pixel density', { timeout: 60000 }, async () => {
  await page.call('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 2, mobile: false });
  try {
    await page.navigate(url);
    await page.waitFor('window.tapalong && window.tapalong.started', 30000, 'the game to start again');
    await page.waitFor(sceneLoaded('LevelScreen'), 10000, 'the level screen');
    await sleep(300);
    const size = await page.evaluate(
      '(() => { const c = document.getElementById("canvas"); return [c.width, c.height, c.clientWidth, c.clientHeight]; })()');
    assert.deepEqual(size, [2 * W, 2 * H, W, H], 'canvas pixels [width, height] and its size on the page');
    const png = decodePng(await page.screenshot());
    assert.equal(png.width, 2 * W);
    await save('level-screen-2x.png', await page.screenshot());
    const at = await pagePoint('LevelButton0');
    await page.touch(at.x, at.y);
    await page.waitFor(sceneLoaded('GameScene'), 10000, 'the game scene after a touch on the first card');
    assert.deepEqual(page.errors, []);
  } finally {
    await page.call('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });
  }
});
