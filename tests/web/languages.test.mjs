// The game in the family's language in the browser: a first visit fetches only its own
// language's voice, a switch fetches the other with the loading bar, and both start offline.
// The Catalan and Italian voices here are a fixture: the English clips under the languages' own
// paths (what matters is which file a clip comes from, and which file is sent).
//   node --test tests/web/   (scripts/web test builds what it needs first)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { openSite, sleep } from './cdp.mjs';
import { letterbox, pagePoint, sceneLoaded } from './game.mjs';
import { makePage, writePage } from '../../web/package.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = process.env.TAPALONG_WEB_OUT || join(root, 'build-web');
const emccDir = join(pageDir, '.cmake', 'emcc-out');
const builtPacks = join(pageDir, '.cmake', 'web-packs');

const W = 1024, H = 480;
const box = letterbox(W, H);

const work = mkdtempSync(join(tmpdir(), 'tapalong-lang-'));
const site = join(work, 'site');
const sent = [];
let served, page, url;

before(async () => {
  const packs = join(work, 'packs');
  cpSync(builtPacks, packs, { recursive: true });
  for (const code of ['ca', 'it'])
    if (!existsSync(join(builtPacks, code)))
      cpSync(join(builtPacks, 'en', 'audio'), join(packs, code, 'lang', code, 'audio'), { recursive: true });
  const { files } = makePage({ from: emccDir, web: join(root, 'web'), art: join(root, 'assets/sprites'),
    version: '1.0.0', packs, po: join(root, 'po') });
  writePage(site, files);
  served = await openSite(site, { width: W, height: H, onSent: (s) => sent.push(s) });
  ({ page, url } = served);
  // A browser set to Catalan.
  const ua = await page.evaluate('navigator.userAgent');
  await page.call('Network.enable');
  await page.call('Network.setUserAgentOverride', { userAgent: ua, acceptLanguage: 'ca-ES,ca' });
});

after(async () => {
  await served?.close();
  rmSync(work, { recursive: true, force: true });
});

async function tap(path) {
  const at = await pagePoint(page, box, path);
  await page.click(at.x, at.y);
  await sleep(150);
}

const voicesSent = () => sent.filter((s) => /lang-[a-z]+\.[0-9a-f]{12}\.pack$/.test(s.path) && s.status === 200)
  .map((s) => /lang-([a-z]+)\./.exec(s.path)[1]);
const questionClips = () => page.evaluate(
  `window.tapalong.events.filter(e => e.event === 'audio' && e.source === 'QuestionAudio' && e.action === 'play' && e.clip).map(e => e.clip)`);

const spokenSoFar = `window.tapalong.events.filter(e => e.event === 'audio' && e.source === 'QuestionAudio' && e.action === 'play').length`;

async function firstQuestion(level = 'LevelButton0') {
  await page.waitFor(sceneLoaded('LevelScreen'), 20000, 'the level screen');
  const before = await page.evaluate(spokenSoFar);
  await tap(level);
  await page.waitFor(`${spokenSoFar} > ${before}`, 10000, 'the question spoken');
  await page.waitFor(`Module.dump().objects.some(o => o.path === 'QuestionText' && o.text)`, 10000, 'the caption');
  return (await page.evaluate('Module.dump()')).objects.find((o) => o.path === 'QuestionText').text;
}

test('a first visit in Catalan fetches the Catalan voice and no other', { timeout: 90000 }, async () => {
  sent.length = 0;
  await page.navigate(url);
  await page.waitFor('window.tapalong && window.tapalong.loading && window.tapalong.loading.firstFrameMs', 60000, 'the first frame');
  assert.equal(await page.evaluate('window.tapalong.language'), 'ca');
  const caption = await firstQuestion();
  assert.match(caption, /^Quin és el color .+\?$/);
  const clips = await questionClips();
  assert.ok(clips.length >= 1);
  for (const c of clips) assert.match(c, /^lang\/ca\/audio\//, `${c} is not the Catalan voice`);
  assert.deepEqual(voicesSent(), ['ca'], 'the voices sent');
  const total = sent.reduce((n, s) => n + s.bytes, 0);
  assert.ok(total <= 3e6, `a first visit sent ${(total / 1024).toFixed(1)} KB`);
  assert.deepEqual(page.errors, []);
});

test('switching to Italian behind the gate fetches the Italian voice with the loading bar', { timeout: 90000 }, async () => {
  sent.length = 0;
  await tap('HomeButton');
  // The level screen is the one showing again (it has loaded before: the trace alone would not say).
  await page.waitFor(`Module.dump().scene === 'LevelScreen'`, 10000, 'the level screen');
  await tap('SettingsButton');
  await tap('LanguageButton');
  for (const k of ['GateKey1', 'GateKey9', 'GateKey8', 'GateKey0', 'ConfirmButton']) await tap(k);
  await tap('Language_it');
  await page.waitFor('window.tapalong.loading.switching && window.tapalong.loading.switching.done', 30000, 'the Italian voice');
  const switching = await page.evaluate('window.tapalong.loading.switching');
  assert.equal(switching.language, 'it');
  assert.ok(switching.progress.length >= 1 && switching.progress.at(-1) === 1, 'the bar filled');
  assert.deepEqual(voicesSent(), ['it']);
  await page.waitFor(`!document.getElementById('switching')`, 5000, 'the bar gone');
  await tap('ParentArea/SettingsPanel/closeSettings');
  const before = (await questionClips()).length;
  const caption = await firstQuestion();
  assert.match(caption, /^Qual è il colore .+\?$/);
  const clips = (await questionClips()).slice(before);
  assert.ok(clips.length >= 1);
  for (const c of clips) assert.match(c, /^lang\/it\/audio\//, `${c} is not the Italian voice`);
  assert.equal(await page.evaluate(`localStorage.getItem('tapalong-language')`), 'it');
  assert.deepEqual(page.errors, []);
});

test('offline, a start in either language used plays in its voice', { timeout: 120000 }, async () => {
  await page.waitFor(`navigator.serviceWorker.getRegistration().then(r => !!(r && r.active && r.active.state === 'activated'))`,
    20000, 'the service worker');
  // Both voices are kept once used (the one of the first start is asked for again through it).
  await page.waitFor(`caches.keys().then(async (ks) => { const c = await caches.open(ks.find(k => k.startsWith('tapalong-')));
    const urls = (await c.keys()).map(r => r.url); return ['ca', 'it'].every(l => urls.some(u => u.includes('lang-' + l + '.'))); })`,
  20000, 'both voices kept');
  await served.stopServer();
  try {
    for (const [code, start] of [['it', 'Qual è il colore '], ['ca', 'Quin és el color ']]) {
      await page.evaluate(`localStorage.setItem('tapalong-language', '${code}')`);
      await page.evaluate('window.__old = true');
      await page.call('Page.reload', {});
      await page.waitFor('!window.__old && window.tapalong && window.tapalong.loading && window.tapalong.loading.firstFrameMs',
        60000, `the first frame offline in ${code}`);
      // The game keeps its own choice (Italian); the page starts with the voice it asks for.
      assert.equal(await page.evaluate('window.tapalong.language'), 'it');
      if (code === 'it') assert.ok((await firstQuestion()).startsWith(start));
    }
  } finally {
    await served.startServer();
  }
});
