// The game's page as the browser tests read and play it: the object tree (`Module.dump()`), the
// trace events (`window.tapalong.events`), and a child's right answers.
import assert from 'node:assert/strict';

import { sleep } from './cdp.mjs';

// The 16:9 reference screen (1920x1080) as large as fits a page of w x h CSS pixels, centred: its
// scale, the bars' offsets, and where a reference-screen point or a world point lands on the page
// (the reference screen shows the world 10 units high, centred, y up: 108 pixels a unit).
export function letterbox(w, h) {
  const scale = Math.min(w / 1920, h / 1080);
  const ox = (w - 1920 * scale) / 2, oy = (h - 1080 * scale) / 2;
  const refToPage = ([x, y]) => ({ x: ox + x * scale, y: oy + y * scale });
  return {
    scale, ox, oy, refToPage,
    worldToPage: ([x, y]) => refToPage([960 + x * 108, 540 - y * 108]),
    pageToWorld: ({ x, y }) => [((x - ox) / scale - 960) / 108, (540 - (y - oy) / scale) / 108],
  };
}

// Where on the page the runner's `tap PATH` would press, in a page letterboxed as `box`.
export async function pagePoint(p, box, path) {
  const at = await p.evaluate(`Module.tapPoint(${JSON.stringify(path)})`);
  assert.ok(at, `no object ${path} to tap`);
  return box.refToPage(at);
}

// Expressions for page.evaluate / page.waitFor.
export const sceneLoaded = (name) =>
  `window.tapalong.events.some(e => e.event === 'scene' && e.name === ${JSON.stringify(name)} && e.phase === 'loaded')`;
// A filter on the trace events: the messages of one type.
export const published = (type) => `e.event === 'publish' && e.type === ${JSON.stringify(type)}`;
// How many trace events pass a filter.
export const count = (p, filter) => p.evaluate(`window.tapalong.events.filter(e => ${filter}).length`);

export function object(d, path) {
  const o = d.objects.find((o) => o.path === path);
  assert.ok(o, `no ${path} in the dump`);
  return o;
}

// The board on show, by name.
export function activeBoard(d) {
  const boards = d.objects.filter((o) => /^GameBoards\/[^/]+$/.test(o.path) && o.activeInHierarchy);
  assert.equal(boards.length, 1, `boards on show: ${boards.map((b) => b.path)}`);
  return boards[0].path.slice('GameBoards/'.length);
}

// The button a child would tap, by the same rule as the desktop end-to-end test: the caption and
// the pictures, and for letters and numbers, which the caption does not name, the spoken item.
export function rightButton(d, board, spoken) {
  const caption = object(d, 'QuestionText').text;
  const bySprite = new Map();
  for (let k = 0; k < 4; k++) {
    const b = d.objects.find((o) => o.path === `GameBoards/${board}/btn${k}`);
    if (b && b.activeInHierarchy && typeof b.sprite === 'string')
      bySprite.set(b.sprite, [...(bySprite.get(b.sprite) || []), b.path]);
  }
  const only = (sprite) => {
    assert.equal((bySprite.get(sprite) || []).length, 1, `${board}: '${sprite}' shown once`);
    return bySprite.get(sprite)[0];
  };
  const between = (before) => {
    assert.ok(caption.startsWith(before) && caption.endsWith('?'), caption);
    return caption.slice(before.length, -1);
  };
  switch (board) {
    case 'ColorBoard': return only(between('Which color is '));
    case 'ShapesBoard': return only(between('Which shape is a '));
    case 'LettersBoard': assert.equal(caption, 'Which letter is ...?'); return only(spoken);
    case 'NumberBoard': assert.equal(caption, 'Which number is ...?'); return only(spoken);
    case 'DifferentBoard': {
      assert.equal(caption, 'Which one is different?');
      const odd = [...bySprite.values()].filter((b) => b.length === 1);
      assert.equal(odd.length, 1, 'one picture differs');
      return odd[0][0];
    }
    case 'SizeBoard': {
      assert.equal(bySprite.size, 1, 'both buttons show the same picture');
      const word = between('Which is ');
      assert.ok(word === 'smaller' || word === 'bigger', word);
      return `GameBoards/SizeBoard/btn${word === 'smaller' ? 0 : 1}`;
    }
  }
  assert.fail(`no answer known for board ${board}`);
}

// From the level screen, the first card's whole set answered right, question by question, up to the
// sticker book; returns once the book offers its stickers and a few frames are drawn. `press(path)`
// is how the child presses an object (a click, a touch); `where` names the run in failures.
export async function playSetToStickers(p, press, where = '') {
  const bookLoaded = `e.event === 'scene' && e.name === 'StickerScene' && e.phase === 'loaded'`;
  const books = await count(p, bookLoaded);
  const asked0 = await count(p, published('QuestionAudio'));
  const right0 = await count(p, published('OnCorrect'));
  await press('LevelButton0');
  for (let q = 1; q <= 5; q++) {
    await p.waitFor(`window.tapalong.events.filter(e => ${published('QuestionAudio')}).length >= ${asked0 + q}`,
      8000, `${where}question ${q}`);
    const d = await p.evaluate('Module.dump()');
    assert.equal(object(d, 'ScoreText').text, `${q}/5`, where);
    const board = activeBoard(d);
    const spoken = (await p.evaluate(`window.tapalong.events.filter(e => ${published('QuestionAudio')})`)).at(-1).data[1];
    await press(rightButton(d, board, spoken));
    await p.waitFor(`window.tapalong.events.filter(e => ${published('OnCorrect')}).length >= ${right0 + q}`,
      5000, `${where}question ${q} answered`);
  }
  await p.waitFor(`window.tapalong.events.filter(e => ${bookLoaded}).length > ${books}`, 10000, `${where}the sticker book`);
  const offered = `(() => { const all = Module.dump().objects;
    return ['sticker1', 'sticker2'].every(s => all.some(o => o.path === s && o.active)); })()`;
  await p.waitFor(offered, 5000, `${where}the stickers offered`);
  await sleep(300);  // a few frames drawn
}
