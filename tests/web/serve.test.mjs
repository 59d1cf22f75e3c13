// The page's server (web/serve.mjs) over real HTTP on 127.0.0.1: the copy it sends for each
// Accept-Encoding, the caching headers, validators and 304s, and what it refuses.
//   node --test tests/web/serve.test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, gzipSync } from 'node:zlib';

import { serve } from '../../web/serve.mjs';

const dir = mkdtempSync(join(tmpdir(), 'tapalong-serve-'));
const JS = 'tapalong.0123456789ab.js';
const js = Buffer.from('console.log("a hashed file");\n'.repeat(40));
const html = Buffer.from('<!doctype html><title>t</title>\n'.repeat(40));
let server, port;

before(async () => {
  writeFileSync(join(dir, JS), js);
  writeFileSync(join(dir, JS + '.br'), brotliCompressSync(js));
  writeFileSync(join(dir, JS + '.gz'), gzipSync(js));
  writeFileSync(join(dir, 'index.html'), html);
  writeFileSync(join(dir, 'index.html.gz'), gzipSync(html));  // no .br: gzip is the best there is
  writeFileSync(join(dir, '.page-files'), 'index.html\n');
  writeFileSync(join(dir, 'notes.txt'), 'not part of the page');
  mkdirSync(join(dir, 'sub'));
  writeFileSync(join(dir, 'sub', 'x.js'), 'below the page');
  const t = new Date('2026-01-02T03:04:05Z');
  for (const f of [JS, JS + '.br', JS + '.gz', 'index.html', 'index.html.gz']) utimesSync(join(dir, f), t, t);
  server = await serve(dir, 0);
  port = server.address().port;
});

after(() => {
  server?.close();
  rmSync(dir, { recursive: true, force: true });
});

function get(path, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port, path, method, headers }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('each request gets the copy its Accept-Encoding takes, with the right headers', async () => {
  const cases = [
    { path: `/${JS}`, accept: 'gzip, deflate, br', encoding: 'br', body: brotliCompressSync(js) },
    { path: `/${JS}`, accept: 'br;q=0, gzip', encoding: 'gzip', body: gzipSync(js) },
    { path: `/${JS}`, accept: 'identity', encoding: undefined, body: js },
    { path: `/${JS}`, accept: undefined, encoding: undefined, body: js },
    { path: '/', accept: 'br, gzip', encoding: 'gzip', body: gzipSync(html) },
    { path: '/index.html', accept: 'br', encoding: undefined, body: html },
  ];
  for (const c of cases) {
    const r = await get(c.path, c.accept ? { 'accept-encoding': c.accept } : {});
    const what = `${c.path} with ${c.accept}`;
    assert.equal(r.status, 200, what);
    assert.equal(r.headers['content-encoding'], c.encoding, what);
    assert.ok(r.body.equals(c.body), `${what}: the body is not the ${c.encoding || 'plain'} file`);
    assert.equal(Number(r.headers['content-length']), r.body.length, what);
    assert.equal(r.headers.vary, 'Accept-Encoding', what);
    assert.ok(r.headers.etag && r.headers['last-modified'], `${what}: no validators`);
    assert.equal(r.headers['last-modified'], 'Fri, 02 Jan 2026 03:04:05 GMT', what);
    assert.equal(r.headers['cache-control'], c.path === `/${JS}` ? 'public, max-age=31536000, immutable' : 'no-cache', what);
    assert.match(r.headers['content-type'], c.path === `/${JS}` ? /^text\/javascript/ : /^text\/html/, what);
  }
});

test('validators: a matching tag or date gets 304 without a body, each encoding its own tag', async () => {
  const br = await get(`/${JS}`, { 'accept-encoding': 'br' });
  const plain = await get(`/${JS}`);
  assert.notEqual(br.headers.etag, plain.headers.etag, 'the br and the plain copy share a tag');
  const cases = [
    { headers: { 'accept-encoding': 'br', 'if-none-match': br.headers.etag }, status: 304 },
    { headers: { 'accept-encoding': 'br', 'if-none-match': `"x", W/${br.headers.etag}` }, status: 304 },
    { headers: { 'accept-encoding': 'br', 'if-none-match': plain.headers.etag }, status: 200 },
    { headers: { 'if-none-match': '*' }, status: 304 },
    { headers: { 'if-modified-since': 'Fri, 02 Jan 2026 03:04:05 GMT' }, status: 304 },
    { headers: { 'if-modified-since': 'Thu, 01 Jan 2026 00:00:00 GMT' }, status: 200 },
    // a tag that does not match wins over a date that would
    { headers: { 'if-none-match': '"old"', 'if-modified-since': 'Fri, 02 Jan 2027 00:00:00 GMT' }, status: 200 },
  ];
  for (const c of cases) {
    const r = await get(`/${JS}`, c.headers);
    assert.equal(r.status, c.status, JSON.stringify(c.headers));
    if (c.status === 304) {
      assert.equal(r.body.length, 0);
      assert.ok(r.headers.etag, '304 repeats the tag');
    }
  }
});

test('nothing outside the page\'s own files is served', async () => {
  for (const [path, method] of [['/.page-files', 'GET'], ['/notes.txt', 'GET'], ['/sub/x.js', 'GET'],
    ['/sub%2Fx.js', 'GET'], ['/..%2F' + JS, 'GET'], [`/${JS}.br`, 'GET'], ['/missing.0123456789ab.js', 'GET'],
    [`/${JS}`, 'POST']]) {
    const r = await get(path, {}, method);
    assert.equal(r.status, 404, `${method} ${path}`);
  }
  const head = await get(`/${JS}`, { 'accept-encoding': 'br' }, 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.body.length, 0);
  assert.equal(head.headers['content-encoding'], 'br');
});
