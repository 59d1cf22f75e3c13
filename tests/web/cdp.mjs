// A small driver for headless Chromium over its remote-debugging pipe (the DevTools protocol on
// file descriptors 3 and 4): no packages beyond Node.js itself.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { serve } from '../../web/serve.mjs';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function launch({ width = 960, height = 540, browser = process.env.CHROMIUM || 'chromium' } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'tapalong-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--remote-debugging-pipe', `--window-size=${width},${height}`,
  ];
  // Chromium refuses to start as root with its sandbox on; users never run it as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  args.push('about:blank');
  const proc = spawn(browser, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let stderr = '';
  proc.stderr.on('data', (d) => { stderr = (stderr + d).slice(-4000); });
  const exited = new Promise((resolve) => proc.once('exit', resolve));

  const toBrowser = proc.stdio[3], fromBrowser = proc.stdio[4];
  let nextId = 1;
  const pending = new Map();
  const listeners = new Set();
  let buf = Buffer.alloc(0);
  fromBrowser.on('data', (d) => {
    buf = Buffer.concat([buf, d]);
    for (let i; (i = buf.indexOf(0)) >= 0;) {
      const msg = JSON.parse(buf.subarray(0, i).toString('utf8'));
      buf = buf.subarray(i + 1);
      if (msg.id && pending.has(msg.id)) {
        const { resolve, reject, method } = pending.get(msg.id);
        pending.delete(msg.id);
        if (msg.error) reject(new Error(`${method}: ${JSON.stringify(msg.error)}`));
        else resolve(msg.result);
      } else {
        for (const l of listeners) l(msg);
      }
    }
  });
  fromBrowser.on('error', () => {});
  toBrowser.on('error', () => {});
  exited.then(() => {
    for (const { reject, method } of pending.values()) reject(new Error(`${method}: browser exited\n${stderr}`));
    pending.clear();
  });

  function send(method, params = {}, sessionId) {
    const id = nextId++;
    toBrowser.write(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }) + '\0');
    return new Promise((resolve, reject) => pending.set(id, { resolve, reject, method }));
  }

  async function close() {
    await Promise.race([send('Browser.close').catch(() => {}), sleep(3000)]);
    await Promise.race([exited, sleep(3000)]);
    if (proc.exitCode === null) proc.kill('SIGKILL');
    rmSync(profile, { recursive: true, force: true });
  }

  // One tab, with its console and uncaught errors collected.
  async function newPage() {
    const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
    const page = {
      console: [],
      errors: [],
      call: (method, params) => send(method, params, sessionId),
      async evaluate(expression) {
        const r = await page.call('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
        if (r.exceptionDetails) throw new Error(`in the page: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
        return r.result.value;
      },
      // Polls until the expression is truthy; returns its value.
      async waitFor(expression, timeoutMs, what = expression) {
        const t0 = Date.now();
        for (;;) {
          const v = await page.evaluate(expression).catch(() => undefined);
          if (v) return v;
          if (Date.now() - t0 > timeoutMs) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
          await sleep(100);
        }
      },
      async navigate(url) {
        await page.call('Page.navigate', { url });
      },
      async reload() {
        await page.call('Page.reload', { ignoreCache: true });
      },
      async screenshot() {
        const shot = await page.call('Page.captureScreenshot', { format: 'png' });
        return Buffer.from(shot.data, 'base64');
      },
      async click(x, y) {
        await page.call('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
        await page.call('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', buttons: 1, clickCount: 1 });
        await sleep(80);
        await page.call('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', buttons: 0, clickCount: 1 });
      },
      async touch(x, y) {
        await page.call('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
        await sleep(80);
        await page.call('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      },
    };
    listeners.add((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled')
        page.console.push(`${m.params.type}: ` + m.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
      else if (m.method === 'Runtime.exceptionThrown')
        page.errors.push(m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text);
    });
    await page.call('Runtime.enable');
    await page.call('Page.enable');
    await page.call('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
    return page;
  }

  return { send, newPage, close, pid: proc.pid };
}

// A test file's page: the folder `dir` served on 127.0.0.1 (an ephemeral port, kept when the server
// is stopped and started again), one browser of `width` x `height` and one tab on it. close() prints
// the tab's console and errors when it had errors (always with TAPALONG_WEB_VERBOSE), then closes
// the browser and the server. `onSent` hears of every answer the server sends.
export async function openSite(dir, { width = 960, height = 540, onSent } = {}) {
  const site = { port: 0, url: null, server: null, browser: null, page: null };
  site.startServer = async () => {
    site.server = await serve(dir, site.port, { onSent });
    site.port = site.server.address().port;
    site.url = `http://127.0.0.1:${site.port}/`;
  };
  site.stopServer = async () => {
    const server = site.server;
    site.server = null;
    if (!server) return;
    server.closeAllConnections();
    await new Promise((r) => server.close(r));
  };
  site.close = async () => {
    const { page } = site;
    if (page && (page.errors.length || process.env.TAPALONG_WEB_VERBOSE))
      console.log('page console:\n' + page.console.join('\n') + '\npage errors:\n' + page.errors.join('\n'));
    await site.browser?.close();
    await site.stopServer();
  };
  try {
    await site.startServer();
    site.browser = await launch({ width, height });
    site.page = await site.browser.newPage();
  } catch (e) {
    await site.close();
    throw e;
  }
  return site;
}
