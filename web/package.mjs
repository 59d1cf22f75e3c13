// Makes the served page from emcc's output:
//   node web/package.mjs --from DIR --web DIR --art DIR --version X.Y.Z --out DIR
// --from holds tapalong.js, .wasm and .data; --packs (optional) a folder per language of its clips,
// --po (optional) the catalogues the page's own texts come from; --web the page's sources (index.html, the page
// scripts, sw.js); --art the game's sprites (the bear and the star for the loading screen and
// the icons, whose tile is the desktop icon's, dist/icon.svg.in beside assets/).
//
// Every file but index.html, manifest.webmanifest and sw.js gets its content's hash in its name, so
// it can be cached for good; those three keep their names and are revalidated. Each file that
// compresses is written beside itself as .br and .gz for the server to send as they are. Files
// of an earlier build that are not part of this one are removed from --out.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { basename, extname, join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

// The page's colours: the level screen's sky, and the dark blue around the letterboxed picture.
export const THEME = { background: '#6EC3FF', theme: '#1D2B53', iconBack: '#FFE58A' };
export const ICON_SIZES = [48, 72, 96, 144, 180, 192, 256, 384, 512];
// What the service worker keeps for an offline start (the icons are not needed to play).
const OFFLINE = ['tapalong.js', 'tapalong.wasm', 'tapalong.data', 'tapalong-page.js', 'tapalong-loader.js',
  'icon.svg', 'manifest.webmanifest', 'index.html'];
const COMPRESSIBLE = new Set(['.html', '.js', '.wasm', '.data', '.pack', '.svg', '.webmanifest', '.json']);

function args(argv) {
  const out = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || i + 1 >= argv.length) throw new Error(`bad argument ${argv[i]}`);
    out[argv[i].slice(2)] = argv[i + 1];
  }
  for (const k of ['from', 'web', 'art', 'version', 'out']) if (!out[k]) throw new Error(`--${k} is missing`);
  return out;
}

export const contentHash = (buf) => createHash('sha256').update(buf).digest('hex').slice(0, 12);
export const hashedName = (name, buf) => {
  const ext = extname(name);
  return `${basename(name, ext)}.${contentHash(buf)}${ext}`;
};

// The SVG's inside, without its outer <svg> element.
function svgInner(text) {
  return text.replace(/^[\s\S]*?<svg[^>]*>/, '').replace(/<\/svg>\s*$/, '').trim();
}

// The bear on its sunny tile (dist/icon.svg.in, the desktop's icon too), at a size; `maskable`
// fills the whole square and keeps the bear inside the middle 80%, which launchers may cut to
// any shape.
function iconSvg(tile, bear, size, maskable) {
  const inner = svgInner(bear);
  const sized = (svg) => svg.replace('width="512" height="512"', `width="${size}" height="${size}"`);
  if (!maskable) return sized(tile.trim().replace('@TAPALONG_ICON_BEAR@', inner));
  return sized(`<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">` +
    `<rect width="512" height="512" fill="${THEME.iconBack}"/>` +
    `<svg x="106" y="116" width="300" height="300" viewBox="0 0 512 512">${inner}</svg></svg>`);
}

function png(svg) {
  return execFileSync('rsvg-convert', ['--format', 'png'], { input: svg, maxBuffer: 1 << 26 });
}

function compressed(name, buf) {
  if (!COMPRESSIBLE.has(extname(name)) || buf.length < 512) return [];
  const br = brotliCompressSync(buf, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_LGWIN]: 24,
      [constants.BROTLI_PARAM_SIZE_HINT]: buf.length,
    },
  });
  const gz = gzipSync(buf, { level: 9 });
  return [[`${name}.br`, br], [`${name}.gz`, gz]].filter(([, b]) => b.length < buf.length);
}

// A language's clips in one file: a little-endian 32-bit length, that many bytes of JSON naming
// each file's path under the assets and its size, then the files' bytes in that order.
function packOf(dir) {
  const paths = [];
  const walk = (d, rel) => {
    for (const e of readdirSync(d, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name))) {
      if (e.isDirectory()) walk(join(d, e.name), rel + e.name + '/');
      else paths.push(rel + e.name);
    }
  };
  walk(dir, '');
  const bodies = paths.map((p) => readFileSync(join(dir, p)));
  const index = Buffer.from(JSON.stringify(paths.map((p, i) => [p, bodies[i].length])));
  const head = Buffer.alloc(4);
  head.writeUInt32LE(index.length);
  return Buffer.concat([head, index, ...bodies]);
}

// The page's own texts in each language (po/<code>.po), those its scripts name with tr().
function pageWords(po, sources) {
  const out = {};
  if (!po || !existsSync(po)) return out;
  const unquote = (line) => JSON.parse(line.slice(line.indexOf('"')));
  for (const f of readdirSync(po).filter((n) => n.endsWith('.po')).sort()) {
    const words = {};
    let ctx = null, id = null, str = null, field = null;
    const flush = () => {
      if (id && str && ctx === null && sources.includes(JSON.stringify(id).slice(1, -1))) words[id] = str;
      ctx = id = str = field = null;
    };
    for (const line of readFileSync(join(po, f), 'utf8').split('\n')) {
      if (line.startsWith('msgctxt ')) { flush(); ctx = unquote(line); field = 'ctx'; }
      else if (line.startsWith('msgid ')) { if (id !== null) flush(); id = unquote(line); field = 'id'; }
      else if (line.startsWith('msgstr ')) { str = unquote(line); field = 'str'; }
      else if (line.startsWith('"') && field) {
        if (field === 'ctx') ctx += unquote(line); else if (field === 'id') id += unquote(line); else str += unquote(line);
      }
    }
    flush();
    out[basename(f, '.po')] = words;
  }
  return out;
}

export function makePage({ from, web, art, version, packs, po }) {
  const files = new Map();  // logical name -> { name, body }
  const put = (logical, body, hashed = true) =>
    files.set(logical, { name: hashed ? hashedName(logical, body) : logical, body });

  for (const f of ['tapalong.js', 'tapalong.wasm', 'tapalong.data']) put(f, readFileSync(join(from, f)));
  for (const f of ['tapalong-page.js', 'tapalong-loader.js']) put(f, readFileSync(join(web, f)));

  const bear = readFileSync(join(art, 'mascot/happy.svg'), 'utf8');
  const star = readFileSync(join(art, 'ui/star.svg'), 'utf8');
  const tile = readFileSync(join(art, '../../dist/icon.svg.in'), 'utf8');
  put('icon.svg', Buffer.from(iconSvg(tile, bear, 512, false)));
  for (const s of ICON_SIZES) put(`icon-${s}.png`, png(iconSvg(tile, bear, s, false)));
  put('icon-maskable-512.png', png(iconSvg(tile, bear, 512, true)));

  const manifest = {
    id: './',
    name: 'Tapalong',
    short_name: 'Tapalong',
    description: 'Spoken picture quizzes and a sticker book for young children.',
    start_url: './',
    scope: './',
    display: 'fullscreen',
    display_override: ['fullscreen', 'standalone'],
    orientation: 'landscape',
    background_color: THEME.background,
    theme_color: THEME.theme,
    categories: ['education', 'games', 'kids'],
    icons: [
      ...ICON_SIZES.filter((s) => s !== 180).map((s) => ({
        src: files.get(`icon-${s}.png`).name, sizes: `${s}x${s}`, type: 'image/png', purpose: 'any',
      })),
      { src: files.get('icon-maskable-512.png').name, sizes: '512x512', type: 'image/png', purpose: 'maskable' },
      { src: files.get('icon.svg').name, sizes: 'any', type: 'image/svg+xml', purpose: 'any' },
    ],
  };
  put('manifest.webmanifest', Buffer.from(JSON.stringify(manifest, null, 2) + '\n'), false);

  // What the page loads, by the names emcc's code asks for, with the sizes the progress counts.
  const load = {};
  for (const f of ['tapalong.js', 'tapalong.wasm', 'tapalong.data'])
    load[f] = { url: files.get(f).name, size: files.get(f).body.length };
  // Each language's voice, fetched when the language is chosen and kept once used.
  const langs = packs && existsSync(packs) ? readdirSync(packs).sort() : [];
  for (const code of langs) {
    put(`lang-${code}.pack`, packOf(join(packs, code)));
    const f = files.get(`lang-${code}.pack`);
    load[`lang-${code}.pack`] = { url: f.name, size: f.body.length, lang: code };
  }
  const sources = ['tapalong-page.js', 'tapalong-loader.js'].map((f) => readFileSync(join(web, f), 'utf8')).join('\n');
  const words = pageWords(po, sources);

  const starSymbol = `<symbol id="tl-star" viewBox="0 0 128 128">${svgInner(star)}</symbol>`;
  let html = readFileSync(join(web, 'index.html'), 'utf8');
  html = html.replace(/\{\{([^}]+)\}\}/g, (all, key) => {
    if (key === 'bear') return bear.trim().replace(/^<svg /, '<svg class="tl-bear" aria-hidden="true" ');
    if (key === 'star-symbol') return starSymbol;
    if (key === 'files') return JSON.stringify(load);
    if (key === 'words') return JSON.stringify(words).replace(/</g, '\\u003c');
    if (key === 'theme') return THEME.theme;
    if (key === 'background') return THEME.background;
    if (files.has(key)) return files.get(key).name;
    throw new Error(`index.html: no value for {{${key}}}`);
  });
  put('index.html', Buffer.from(html), false);

  // The service worker names this version's files; a new build changes its bytes, which is how
  // the browser learns of the new version.
  const keep = OFFLINE.map((f) => (f === 'index.html' ? './' : files.get(f).name));
  const release = contentHash(Buffer.from(keep.join('\n')));
  const voices = Object.fromEntries(langs.map((code) => [code, files.get(`lang-${code}.pack`).name]));
  const sw = readFileSync(join(web, 'sw.js'), 'utf8')
    .replace('{{release}}', `${version}-${release}`)
    .replace('{{files}}', JSON.stringify(keep))
    .replace('{{voices}}', JSON.stringify(voices));
  put('sw.js', Buffer.from(sw), false);
  return { files, release: `${version}-${release}` };
}

export function writePage(out, files) {
  mkdirSync(out, { recursive: true });
  const written = [];
  const write = (name, body) => {
    const path = join(out, name);
    written.push(name);
    // unchanged files keep their dates, so validators stay valid across builds
    if (existsSync(path) && statSync(path).size === body.length && readFileSync(path).equals(body)) return;
    writeFileSync(path + '.part', body);
    renameSync(path + '.part', path);
  };
  // The hashed files first, index.html and sw.js last: a page served while this runs never
  // names a file that is not there yet.
  const order = [...files.values()].sort((a, b) => rank(a.name) - rank(b.name));
  for (const { name, body } of order) {
    for (const [cname, cbody] of compressed(name, body)) write(cname, cbody);
    write(name, body);
  }
  const listFile = join(out, '.page-files');
  const before = existsSync(listFile) ? readFileSync(listFile, 'utf8').split('\n').filter(Boolean) : [];
  const now = new Set(written);
  for (const old of before) if (!now.has(old) && old === basename(old)) rmSync(join(out, old), { force: true });
  writeFileSync(listFile, written.join('\n') + '\n');
  return written;
}

function rank(name) {
  return name === 'sw.js' ? 2 : name === 'index.html' ? 1 : 0;
}

if (process.argv[1] && basename(process.argv[1]) === 'package.mjs') {
  const a = args(process.argv.slice(2));
  const { files, release } = makePage(a);
  writePage(a.out, files);
  // the files emcc wrote beside the page before it had a folder of its own
  for (const f of ['tapalong.js', 'tapalong.wasm', 'tapalong.data', 'tapalong-page.js']) rmSync(join(a.out, f), { force: true });
  const total = [...files.values()].reduce((n, f) => n + f.body.length, 0);
  console.log(`web/package.mjs: ${files.size} files, ${(total / 1e6).toFixed(2)} MB before compression, release ${release}`);
}
