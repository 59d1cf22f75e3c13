// Serves the built page (the files at the top of one folder, nothing below it) on 127.0.0.1.
// usage: node web/serve.mjs DIR [PORT]   (PORT 0 picks a free one; the address is printed)
//
// A file whose name carries its content's hash (web/package.mjs names them so) is cached for good;
// index.html, the manifest and the service worker are revalidated on every use. Every answer has
// validators (ETag, Last-Modified) and a matching request gets 304. The .br or .gz copy beside a
// file is sent as it is when the browser takes that encoding.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { basename, extname, join } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.pack': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};
const HASHED = /\.[0-9a-f]{12}\.[a-z0-9]+$/;
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

// The encodings a request's Accept-Encoding takes (q=0 refuses one).
export function acceptedEncodings(header = '') {
  const out = new Set();
  for (const part of header.split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) out.add(name);
  }
  return out;
}

// If-None-Match holds a list of tags, or '*'; weak tags match by their value.
function tagMatches(header, etag) {
  if (!header) return false;
  if (header.trim() === '*') return true;
  return header.split(',').map((t) => t.trim().replace(/^W\//, '')).includes(etag);
}

// onSent, when given, hears of every answer: { path, status, encoding, bytes } (bytes: the body
// and the head as sent).
export function serve(dir, port = 0, { onSent } = {}) {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const name = path === '/' ? 'index.html' : path.slice(1);
    const done = (status, headers = {}, body = null) => {
      res.writeHead(status, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      if (onSent) {
        const head = Object.entries(headers).reduce((n, [k, v]) => n + k.length + String(v).length + 4, 17);
        const bytes = head + (req.method === 'HEAD' || !body ? 0 : body.length);
        onSent({ path, status, encoding: headers['Content-Encoding'] || null, bytes });
      }
    };
    // one plain file name: no folders, no dot files, so nothing outside the page can be read
    const ok = name === basename(name) && !name.startsWith('.') && types[extname(name)];
    if (!['GET', 'HEAD'].includes(req.method) || !ok) return done(404);
    const accepted = acceptedEncodings(req.headers['accept-encoding']);
    try {
      let file = join(dir, name), encoding = null, info = null;
      for (const [enc, suffix] of ENCODINGS) {
        if (!accepted.has(enc)) continue;
        info = await stat(file + suffix).catch(() => null);
        if (info) { file += suffix; encoding = enc; break; }
      }
      info = info || await stat(file);
      if (!info.isFile()) return done(404);
      // The tag changes with the file's content (its size and time, each set when written) and
      // differs between the encodings of one file.
      const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;
      const headers = {
        'Content-Type': types[extname(name)],
        'Cache-Control': HASHED.test(name) ? 'public, max-age=31536000, immutable' : 'no-cache',
        'ETag': etag,
        'Last-Modified': new Date(Math.floor(info.mtimeMs / 1000) * 1000).toUTCString(),
        'Vary': 'Accept-Encoding',
      };
      if (encoding) headers['Content-Encoding'] = encoding;
      const inm = req.headers['if-none-match'];
      const ims = req.headers['if-modified-since'];
      const fresh = inm ? tagMatches(inm, etag)
        : ims ? Math.floor(info.mtimeMs / 1000) * 1000 <= Date.parse(ims) : false;
      if (fresh) {
        delete headers['Content-Type'];
        return done(304, headers);
      }
      const body = await readFile(file);
      headers['Content-Length'] = body.length;
      done(200, headers, body);
    } catch {
      done(404);
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (process.argv[1] && basename(process.argv[1]) === 'serve.mjs') {
  const [dir, port = '8080'] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node serve.mjs DIR [PORT]');
    process.exit(2);
  }
  const server = await serve(dir, Number(port));
  console.log(`Tapalong: http://127.0.0.1:${server.address().port}/  (Ctrl-C stops)`);
}
