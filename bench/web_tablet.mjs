// The browser build as a tablet plays it, in headless Chromium with a slowed processor:
//   node bench/web_tablet.mjs [--rows LIST] [--out FILE]     (scripts/web builds build-web/ first)
//   node bench/web_tablet.mjs --repeat 3                   (the idle row three times: the medians)
// Rows (a comma list; default all):
//   play-x1, play-x4   1024x768 at device scale 2, by touch, CPU x1 / x4 (Chromium's throttle): a
//                      first visit on a 10 Mbit/s, 40 ms line (bytes and first game frame), then a
//                      whole set, the sticker and back; every frame interval the page saw (its
//                      requestAnimationFrame), the longest and where it fell.
//   idle               CPU of all Chromium processes over 10 s on the level screen, a waiting
//                      question and the sticker book, beside a bare page that clears WebGL every
//                      33 ms, in the same browser.
// TAPALONG_WEB_OUT: the built page (default build-web/). Prints each row's table as it is done,
// then one summary table for the docs (screen, CPU, first frame, first visit, longest frame and
// where, idle ratios); the page's own slow frames and the long tasks go to standard error.
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'node:http';

import { openSite, sleep } from '../tests/web/cdp.mjs';
import { activeBoard, count, object, published, rightButton } from '../tests/web/game.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const pageDir = process.env.TAPALONG_WEB_OUT || join(root, 'build-web');
const argv = process.argv.slice(2);
const opt = (name, def) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : def; };
const rows = opt('--rows', 'play-x1,play-x4,idle').split(',');
const repeat = Math.max(1, Number(opt('--repeat', '1')));
const W = 1024, H = 768, DPR = 2;

// The page's frames: every requestAnimationFrame's time, with what the game showed then and what
// the bench had just done; the bench's own queries are marked so a frame they made long is known.
const RECORDER = `(() => {
  const rec = window.__frames = { t: [], where: [], busy: [], label: 'start' };
  const step = (t) => {
    rec.t.push(t);
    rec.where.push(rec.label);
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
  rec.tasks = [];
  try {
    new PerformanceObserver((l) => { for (const e of l.getEntries()) rec.tasks.push([e.startTime, e.duration, rec.label]); })
      .observe({ type: 'longtask' });
  } catch (e) { /* no long-task timing */ }
})();`;

function stats(times, where, busy, from) {
  let longest = 0, at = '', over33 = 0, over100 = 0, n = 0;
  const overlapsBusy = (a, b) => busy.some(([s, e]) => s < b && e > a);
  let skipped = 0;
  const all = [];
  for (let i = 1; i < times.length; i++) {
    if (times[i - 1] < from) continue;
    const d = times[i] - times[i - 1];
    if (overlapsBusy(times[i - 1], times[i])) { if (d > 33) skipped++; continue; }
    n++;
    all.push([d, where[i]]);
    if (d > 33.4) over33++;
    if (d > 100) over100++;
    if (d > longest) { longest = d; at = where[i]; }
  }
  all.sort((a, b) => b[0] - a[0]);
  const top = all.slice(0, 8).map(([d, w]) => `${Math.round(d)} (${w})`).join(', ');
  return { n, longest, at, over33, over100, skipped, top };
}

async function processCpuMs(pids) {
  // utime + stime of every Chromium process, in ms
  let ticks = 0;
  for (const pid of pids) {
    try {
      const f = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const parts = f.slice(f.lastIndexOf(')') + 2).split(' ');
      ticks += Number(parts[11]) + Number(parts[12]);
    } catch { /* gone */ }
  }
  return ticks * 10;  // USER_HZ 100
}

function chromiumPids(rootPid) {
  const children = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const f = readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(f.slice(f.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(d));
    } catch { /* gone */ }
  }
  const out = [];
  const walk = (p) => { out.push(p); for (const c of children.get(p) || []) walk(c); };
  walk(rootPid);
  return out;
}

const kind = (pid) => {
  try {
    const m = readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([a-z-]+)/);
    return m ? m[1] : 'browser';
  } catch { return 'gone'; }
};
// Cores used by all the browser's processes over `ms` (and, on standard error, by each kind).
async function cpuOver(site, ms, what = '') {
  const pids = chromiumPids(site.browser.pid);
  const each0 = new Map(pids.map((p) => [p, 0]));
  for (const p of pids) each0.set(p, await processCpuMs([p]));
  const t0 = Date.now();
  await sleep(ms);
  const pids1 = chromiumPids(site.browser.pid);
  const byKind = {};
  let total = 0;
  for (const p of pids1) {
    const d = (await processCpuMs([p])) - (each0.get(p) || 0);
    total += d;
    byKind[kind(p)] = (byKind[kind(p)] || 0) + d;
  }
  const dt = Date.now() - t0;
  if (what) console.error(`  ${what}: ` + Object.entries(byKind).map(([k, v]) => `${k} ${(v / dt).toFixed(3)}`).join(', '));
  return total / dt;  // cores
}

async function tablet(site, rate, line) {
  const p = site.page;
  await p.call('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: DPR, mobile: true });
  await p.call('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await p.call('Emulation.setCPUThrottlingRate', { rate });
  await p.call('Page.addScriptToEvaluateOnNewDocument', { source: RECORDER });
  if (line) {
    await p.call('Network.enable');
    await p.call('Network.emulateNetworkConditions',
      { offline: false, latency: 40, downloadThroughput: 1.25e6, uploadThroughput: 1.25e6 });
  }
}

const fit = () => { const s = Math.min(W / 1920, H / 1080); return { s, ox: (W - 1920 * s) / 2, oy: (H - 1080 * s) / 2 }; };
async function touch(p, path) {
  const at = await p.evaluate(`Module.tapPoint(${JSON.stringify(path)})`);
  if (!at) throw new Error(`no ${path}`);
  const f = fit();
  await p.touch(f.ox + at[0] * f.s, f.oy + at[1] * f.s);
}
// A query of the bench's own, marked in the page so the frame it lengthens is known.
async function query(p, expr) {
  return p.evaluate(`(() => { const s = performance.now(); const v = (${expr});
    window.__frames.busy.push([s, performance.now()]); return v; })()`);
}
const label = (p, what) => p.evaluate(`window.__frames.label = ${JSON.stringify(what)}`);
const sceneLoadedCount = (p, name) => count(p, `e.event === 'scene' && e.name === '${name}' && e.phase === 'loaded'`);

async function playRow(rate) {
  let bytes = 0;
  const site = await openSite(pageDir, { width: W, height: H, onSent: (s) => { bytes += s.bytes; } });
  const p = site.page;
  try {
    await tablet(site, rate, true);
    let wire = 0;
    site.browser.send && null;
    const t0 = Date.now();
    await p.navigate(site.url);
    await p.waitFor('window.tapalong && window.tapalong.loading && window.tapalong.loading.firstFrameMs', 60000, 'the first frame');
    const firstFrameMs = await p.evaluate('window.tapalong.loading.firstFrameMs');
    await p.waitFor(`Module.dump().scene === 'LevelScreen'`, 10000);
    await sleep(1500);
    wire = await p.evaluate(`performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation'))
      .reduce((n, e) => n + (e.transferSize || 0), 0)`);
    const from = await p.evaluate('performance.now()');
    // a whole set, the sticker and back
    const asked0 = await count(p, published('QuestionAudio'));
    const right0 = await count(p, published('OnCorrect'));
    const books = await sceneLoadedCount(p, 'StickerScene');
    const levels = await sceneLoadedCount(p, 'LevelScreen');
    await label(p, 'level -> game');
    await touch(p, 'LevelButton0');
    for (let q = 1; q <= 5; q++) {
      await p.waitFor(`window.tapalong.events.filter(e => ${published('QuestionAudio')}).length >= ${asked0 + q}`, 20000, `question ${q}`);
      await label(p, `question ${q}`);
      await sleep(400);
      const d = await query(p, 'Module.dump()');
      const spoken = (await query(p, `window.tapalong.events.filter(e => ${published('QuestionAudio')})`)).at(-1).data[1];
      await label(p, q === 5 ? 'the 5th answer -> book' : `answer ${q}`);
      await touch(p, rightButton(d, activeBoard(d), spoken));
      await p.waitFor(`window.tapalong.events.filter(e => ${published('OnCorrect')}).length >= ${right0 + q}`, 10000);
    }
    await p.waitFor(`window.tapalong.events.filter(e => e.event === 'scene' && e.name === 'StickerScene' && e.phase === 'loaded').length > ${books}`, 20000, 'the book');
    await label(p, 'the book');
    await sleep(1500);
    await label(p, 'the sticker placed');
    await touch(p, 'sticker2');
    await label(p, 'book -> level');
    await p.waitFor(`window.tapalong.events.filter(e => e.event === 'scene' && e.name === 'LevelScreen' && e.phase === 'loaded').length > ${levels}`, 20000, 'back to the level screen');
    await label(p, 'the level screen again');
    await sleep(1500);
    const rec = await p.evaluate('window.__frames');
    const s = stats(rec.t, rec.where, rec.busy, from);
    const slow = (await p.evaluate('Module.frames().slow')).sort((a, b) => b.stepMs + b.piecesMs - a.stepMs - a.piecesMs);
    console.error(`  x${rate} the page's own slow frames (work + pictures made after it, ms): ` +
      slow.slice(0, 8).map((f) => `${Math.round(f.stepMs)}+${Math.round(f.piecesMs)} (${f.scene})`).join(', '));
    const tasks = rec.tasks.filter(([t]) => t >= from).sort((a, b) => b[1] - a[1]);
    console.error(`  x${rate} long tasks (over 50 ms) on the page's thread: ${tasks.length}; longest: ` +
      tasks.slice(0, 8).map(([, d, w]) => `${Math.round(d)} (${w})`).join(', '));
    s.longTask = tasks.length ? tasks[0][1] : 0;
    s.longTaskAt = tasks.length ? tasks[0][2] : '';
    // the bare page's frames in the same browser and throttle: a canvas, a rAF
    return { rate, firstFrameMs, bytes, wire, ...s };
  } finally {
    await site.close();
  }
}

// A bare page in the same browser: WebGL cleared every 33 ms (the idle rows' yardstick), or
// just requestAnimationFrame (the frame rows' baseline).
const BARE_GL = `<!doctype html><body style="margin:0"><canvas id=c style="width:100vw;height:100vh"></canvas><script>
const c = document.getElementById('c'); c.width = innerWidth * devicePixelRatio; c.height = innerHeight * devicePixelRatio;
const gl = c.getContext('webgl2') || c.getContext('webgl');
let n = 0;
setInterval(() => { n++; gl.clearColor((n % 30) / 30, 0.5, 0.8, 1); gl.clear(gl.COLOR_BUFFER_BIT); }, 33);
</script>`;

async function bareFrames(rate) {
  const server = createServer((req, res) => { res.setHeader('content-type', 'text/html'); res.end(BARE_GL.replace('setInterval', 'setInterval')); });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const site = await openSite(pageDir, { width: W, height: H });
  try {
    await tablet(site, rate, false);
    await site.page.navigate(`http://127.0.0.1:${server.address().port}/`);
    await sleep(1500);
    const from = await site.page.evaluate('performance.now()');
    await sleep(10000);
    const rec = await site.page.evaluate('window.__frames');
    return stats(rec.t, rec.where, rec.busy, from);
  } finally {
    await site.close();
    server.close();
  }
}

async function idleRows() {
  const server = createServer((req, res) => { res.setHeader('content-type', 'text/html'); res.end(BARE_GL); });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const out = {};
  const site = await openSite(pageDir, { width: W, height: H });
  const p = site.page;
  try {
    await p.call('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: DPR, mobile: true });
    await p.call('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await p.navigate(`http://127.0.0.1:${server.address().port}/`);
    await sleep(2000);
    out.bare = await cpuOver(site, 10000, 'bare page');
    await p.navigate(site.url);
    await p.waitFor('window.tapalong && window.tapalong.started', 30000);
    await p.waitFor(`Module.dump().scene === 'LevelScreen'`, 10000);
    await sleep(3000);
    const f0 = await p.evaluate('Module.frames()');
    out.level = await cpuOver(site, 10000, 'level screen');
    const f1 = await p.evaluate('Module.frames()');
    out.levelDrawn = (f1.drawn - f0.drawn) / 10;
    const asked0 = await count(p, published('QuestionAudio'));
    await touch(p, 'LevelButton0');
    await p.waitFor(`window.tapalong.events.filter(e => ${published('QuestionAudio')}).length > ${asked0}`, 20000);
    await sleep(3000);  // the question said; 8 s of quiet before it is asked again
    const g0 = await p.evaluate('Module.frames()');
    out.question = await cpuOver(site, 4500, 'question');
    const g1 = await p.evaluate('Module.frames()');
    out.questionDrawn = (g1.drawn - g0.drawn) / 4.5;
    // the book: straight to it through a set answered right
    const right0 = await count(p, published('OnCorrect'));
    for (let q = 1; q <= 5; q++) {
      if (q > 1) await p.waitFor(`window.tapalong.events.filter(e => ${published('QuestionAudio')}).length >= ${asked0 + q}`, 20000);
      await sleep(300);
      const d = await p.evaluate('Module.dump()');
      const spoken = (await p.evaluate(`window.tapalong.events.filter(e => ${published('QuestionAudio')})`)).at(-1).data[1];
      await touch(p, rightButton(d, activeBoard(d), spoken));
      await p.waitFor(`window.tapalong.events.filter(e => ${published('OnCorrect')}).length >= ${right0 + q}`, 10000);
    }
    await p.waitFor(`window.tapalong.events.some(e => e.event === 'scene' && e.name === 'StickerScene' && e.phase === 'loaded')`, 20000);
    await sleep(3000);
    const b0 = await p.evaluate('Module.frames()');
    out.book = await cpuOver(site, 10000, 'book');
    const b1 = await p.evaluate('Module.frames()');
    out.bookDrawn = (b1.drawn - b0.drawn) / 10;
  } finally {
    await site.close();
    server.close();
  }
  return out;
}

const lines = [];
const say = (s) => { console.log(s); lines.push(s); };
const median = (xs) => { const v = [...xs].sort((a, b) => a - b); return v[Math.floor((v.length - 1) / 2)]; };
const played = [];
let idle = null;
const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
say(`web_tablet: ${new Date().toISOString()}, load ${load()}`);
const ms = (v) => `${Math.round(v)} ms`;
if (rows.some((r) => r.startsWith('play'))) {
  say('');
  say('| 1024x768 @2, by touch | first game frame (10 Mbit/s, 40 ms) | first visit | frames | longest frame | where | over 33 ms | over 100 ms | bare page: longest, over 33 ms |');
  say('|---|---|---|---|---|---|---|---|---|');
  for (const r of rows.filter((r) => r.startsWith('play'))) {
    const rate = Number(r.slice('play-x'.length));
    const bare = await bareFrames(rate);
    const t = await playRow(rate);
    played.push({ rate, ...t, bare });
    say(`| CPU x${rate} | ${(t.firstFrameMs / 1000).toFixed(2)} s | ${(t.bytes / 1e6).toFixed(2)} MB | ${t.n} | ${ms(t.longest)} | ${t.at} | ${t.over33} | ${t.over100} | ${ms(bare.longest)}, ${bare.over33} |` +
      (t.skipped ? ` (${t.skipped} frames lengthened by the bench's own queries left out)` : ''));
    console.error(`  x${rate} longest: ${t.top}`);
  }
}
if (rows.includes('idle')) {
  const runs = [];
  for (let k = 0; k < repeat; k++) runs.push(await idleRows());
  // each screen's ratio is taken against the bare page of its own run; the medians shown
  const pick = (key) => median(runs.map((r) => r[key]));
  const ratio = (key) => median(runs.map((r) => r[key] / r.bare));
  const i = Object.fromEntries(Object.keys(runs[0]).map((k) => [k, pick(k)]));
  idle = { level: ratio('level'), question: ratio('question'), book: ratio('book'), runs: runs.length };
  say('');
  if (runs.length > 1) say(`(the medians of ${runs.length} runs; each ratio against the bare page of its own run)`);
  say(`| idle, 1024x768 @2, all Chromium processes | cores | of the bare WebGL page | frames drawn a second |`);
  say('|---|---|---|---|');
  say(`| bare page clearing WebGL every 33 ms | ${i.bare.toFixed(3)} | 1.00x | 30 |`);
  say(`| level screen, 10 s | ${i.level.toFixed(3)} | ${idle.level.toFixed(2)}x | ${i.levelDrawn.toFixed(1)} |`);
  say(`| a waiting question, 4.5 s | ${i.question.toFixed(3)} | ${idle.question.toFixed(2)}x | ${i.questionDrawn.toFixed(1)} |`);
  say(`| sticker book, 10 s | ${i.book.toFixed(3)} | ${idle.book.toFixed(2)}x | ${i.bookDrawn.toFixed(1)} |`);
}
// The table for the docs: every row measured, with the goals beside them.
if (played.length || idle) {
  const idleCell = (row) => (!idle ? '–' : row.rate === 1 || !played.length
    ? `${idle.level.toFixed(2)}x / ${idle.question.toFixed(2)}x / ${idle.book.toFixed(2)}x` : '(as ×1)');
  say('');
  say('| screen | CPU | first game frame (10 Mbit/s, 40 ms) | first visit | longest frame after the first (where) | over 33 / 100 ms | idle, of a bare page repainting WebGL every 33 ms: level screen / waiting question / book |');
  say('|---|---|---|---|---|---|---|');
  const screen = `${W}×${H} @${DPR}`;
  for (const t of played)
    say(`| ${screen} | ×${t.rate} | ${(t.firstFrameMs / 1000).toFixed(2)} s | ${(t.bytes / 1e6).toFixed(2)} MB | ` +
      `${ms(t.longest)} (${t.at}) | ${t.over33} / ${t.over100} | ${idleCell(t)} |`);
  if (!played.length) say(`| ${screen} | ×1 | – | – | – | – | ${idleCell({ rate: 1 })} |`);
  say('| goal | | ≤ 3 s at ×4 | ≤ 3 MB | ≤ 100 ms at ×4, ≤ 33 ms at ×1 | | ≤ 0.25x each |');
}
say(`load at the end ${load()}`);
if (opt('--out')) writeFileSync(opt('--out'), lines.join('\n') + '\n');
