// Loads the game under the page's loading screen: downloads the code and the assets with their
// progress shown by the bar and the stars, starts the game once they are in, and takes the
// loading screen away at the game's first frame. Then keeps the game for offline starts (the
// service worker, sw.js), and moves to a new version at a start, never under a running game.
// window.tapalongFiles (written into index.html by web/package.mjs) names the files and sizes.
'use strict';

(function () {
  const files = window.tapalongFiles;
  const page = window.tapalong;
  const screen = document.getElementById('loading');
  const fill = screen.querySelector('.tl-fill');
  const stars = [...screen.querySelectorAll('.tl-stars svg')];
  // The voice of the game's language (the family's choice, kept here by the game, else the
  // browser's language, else English) comes with the first start; another when it is chosen.
  // A language whose clips are not made yet speaks English, as the game does on the desktop.
  const voice = (code) => (files[`lang-${code}.pack`] ? `lang-${code}.pack`
    : files['lang-en.pack'] ? 'lang-en.pack' : null);
  const language = page.language;
  // The bar weighs what the first frame waits for: the code and the assets' package.
  const weighed = ['tapalong.wasm', 'tapalong.data'];
  const total = weighed.reduce((n, f) => n + files[f].size, 0);
  const got = {};

  // What the browser test reads: progress as [ms since the page opened, fraction] pairs, and the
  // time of the game's first frame.
  page.loading = { progress: [], firstFrameMs: null, update: null };

  function showProgress() {
    const loaded = weighed.reduce((n, f) => n + (got[f] || 0), 0);
    const p = Math.min(1, loaded / total);
    // one step a per cent is smooth enough for the bar, and keeps the record short
    const last = page.loading.progress.at(-1);
    if (last && Math.floor(last[1] * 100) === Math.floor(p * 100)) return;
    page.loading.progress.push([Math.round(performance.now()), p]);
    fill.style.width = (p * 100).toFixed(1) + '%';
    screen.setAttribute('aria-valuenow', String(Math.round(p * 100)));
    stars.forEach((s, i) => s.classList.toggle('tl-lit', p >= (i + 1) / stars.length));
  }

  // The body of one file, counted as it arrives, made into what `use` makes of the response (by
  // default its bytes). A failed download is tried again, a little later each time, with the
  // loading screen still up.
  async function download(name, use = null) {
    for (let attempt = 0; ; attempt++) {
      got[name] = 0;
      try {
        const res = await fetch(files[name].url);
        if (!res.ok) throw new Error(`${name}: HTTP ${res.status}`);
        let body = res.body, made = null;
        if (use) {
          const [counted, whole] = body.tee();
          body = counted;
          made = use(new Response(whole, { headers: { 'Content-Type': 'application/wasm' } }));
          made.catch(() => {});  // its failure is the download's, below
        }
        const reader = body.getReader();
        const parts = [];
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          parts.push(value);
          got[name] += value.length;
          showProgress();
        }
        if (made) return await made;
        const bytes = new Uint8Array(got[name]);
        let at = 0;
        for (const p of parts) { bytes.set(p, at); at += p.length; }
        return bytes.buffer;
      } catch (e) {
        console.warn(`downloading ${name} failed (${e.message}); trying again`);
        await new Promise((r) => setTimeout(r, Math.min(8000, 500 * 2 ** attempt)));
      }
    }
  }

  // The code is compiled as it arrives, beside the download of the assets.
  const wasm = WebAssembly.compileStreaming
    ? download('tapalong.wasm', (res) => WebAssembly.compileStreaming(res))
    : download('tapalong.wasm').then((buf) => WebAssembly.compile(buf));
  const data = download('tapalong.data');

  // A voice's files, written where the game looks for its assets.
  const voices = {};  // pack name -> 'loading' | 'in'
  function unpack(buf) {
    const bytes = new Uint8Array(buf);
    const n = new DataView(buf).getUint32(0, true);
    const index = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + n)));
    let at = 4 + n;
    for (const [path, size] of index) {
      const full = '/assets/' + path;
      Module.FS.mkdirTree(full.slice(0, full.lastIndexOf('/')));
      Module.FS.writeFile(full, bytes.subarray(at, at + size));
      at += size;
    }
  }
  // The first voice comes once the code and the assets are in (the line is theirs until then:
  // the level screen says nothing, and the first question is a tap away), and is written beside
  // the assets when the runtime is up.
  const firstPack = voice(language);
  let runtimeUp = false, firstVoice = null;
  const putFirstVoice = () => {
    if (!firstVoice || !runtimeUp) return;
    unpack(firstVoice);
    firstVoice = null;
    voices[firstPack] = 'in';
    if (page.started) Module.ccall('tapalong_assets_arrived', null, [], []);
  };
  if (firstPack) {
    voices[firstPack] = 'loading';
    Promise.all([wasm, data]).then(() => download(firstPack)).then((buf) => { firstVoice = buf; putFirstVoice(); });
  }
  const initialized = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = () => {
    runtimeUp = true;
    putFirstVoice();
    if (initialized) initialized();
  };

  // The game asks for a language's voice when it is chosen (and at its start): the loading bar
  // shows while another one comes.
  Module.tapalongNeedPack = (name) => {
    const code = name.replace(/^lang-/, '');
    page.keepLanguage(code);
    const pack = voice(code);
    if (!pack || voices[pack]) return;
    voices[pack] = 'loading';
    const bar = screen.cloneNode(true);
    bar.id = 'switching';
    bar.classList.remove('tl-done');
    bar.removeAttribute('aria-hidden');
    document.body.appendChild(bar);
    const barFill = bar.querySelector('.tl-fill');
    page.loading.switching = { language: code, progress: [] };
    (async () => {
      const res = await fetch(files[pack].url);
      const reader = res.body.getReader();
      const parts = [];
      let n = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        n += value.length;
        const p = Math.min(1, n / files[pack].size);
        barFill.style.width = (p * 100).toFixed(1) + '%';
        page.loading.switching.progress.push(p);
      }
      const body = new Uint8Array(n);
      let at = 0;
      for (const p of parts) { body.set(p, at); at += p.length; }
      unpack(body.buffer);
      voices[pack] = 'in';
      Module.ccall('tapalong_assets_arrived', null, [], []);
      page.loading.switching.done = true;
      bar.classList.add('tl-done');
      setTimeout(() => bar.remove(), 600);
    })().catch((e) => {
      console.warn(`the ${code} voice could not be fetched (${e.message})`);
      delete voices[pack];
      bar.remove();
    });
  };

  Module.locateFile = (path) => (files[path] ? files[path].url : path);
  // The assets' package arrives through download() above, not through emcc's own request.
  let dataBuffer = null;
  Module.getPreloadedPackage = () => {
    const b = dataBuffer;
    dataBuffer = null;
    return b;
  };
  Module.instantiateWasm = (imports, receive) => {
    wasm.then((mod) => WebAssembly.instantiate(mod, imports).then((instance) => receive(instance, mod)))
      .catch((e) => console.error('the game could not start: ' + e));
    return {};
  };

  // The first frame: the first scene is loaded, and the browser has drawn the canvas since.
  const started = Module.tapalongStarted;
  Module.tapalongStarted = () => {
    if (started) started();
    const drawn = () => page.events.some((e) => e.event === 'scene' && e.phase === 'loaded');
    const wait = () => requestAnimationFrame(() => {
      if (!drawn()) return wait();
      requestAnimationFrame(() => {
        // A new version found while this one loaded is being fetched: the loading screen stays
        // up until it starts in this one's place (or takes too long and starts next time).
        const installing = switching || page.loading.update === 'installing';
        (installing ? versionChecked : Promise.resolve()).then(() => {
          shown = true;
          page.loading.firstFrameMs = Math.round(performance.now());
          screen.classList.add('tl-done');
          screen.setAttribute('aria-hidden', 'true');
          setTimeout(() => screen.remove(), 600);
          keepForOffline();
        });
      });
    });
    wait();
  };

  // The game starts as soon as its files are in; the look for a new version (below) runs beside
  // its loading and never holds it up.
  const versionChecked = newVersionFirst();
  data.then((buf) => {
    dataBuffer = buf;
    const s = document.createElement('script');
    s.src = files['tapalong.js'].url;
    document.body.appendChild(s);
  });
  showProgress();

  // --- offline starts and new versions --------------------------------------------------------
  // The service worker keeps this version's files. A new version is fetched in the background
  // while a game runs and waits; it takes over at a start, while the loading screen is still up
  // (the game under it may be loaded, but nobody has played).
  let shown = false;
  function gameRunning() {
    return shown;
  }

  let switching = false;
  // How long the loading screen stays up for a new version's files (ms).
  const INSTALL_MS = 20000;
  function takeOver(worker) {
    if (gameRunning() || !worker || switching) return;
    switching = true;
    page.loading.update = 'switching';
    // The game under the loading screen goes: the new version starts in its place.
    if (Module.pauseMainLoop) Module.pauseMainLoop();
    navigator.serviceWorker.addEventListener('controllerchange', () => location.reload(), { once: true });
    worker.postMessage('take-over');
  }

  function watch(reg) {
    if (reg.waiting) takeOver(reg.waiting);
    reg.addEventListener('updatefound', () => {
      const w = reg.installing;
      if (!w) return;
      w.addEventListener('statechange', () => {
        if (w.state !== 'installed' || !navigator.serviceWorker.controller) return;
        page.loading.update = 'waiting';
        takeOver(w);
      });
    });
  }

  function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').then((reg) => {
      watch(reg);
      page.loading.offline = 'registered';
      keepVoices();
    }, (e) => console.warn('offline starts are off: ' + e));
  }

  // The voices in use came before the service worker kept anything: asked again through it (from
  // the browser's own cache, as their names never change), they are kept for offline starts too.
  function keepVoices() {
    const ask = () => Object.keys(voices).filter((n) => voices[n] === 'in')
      .forEach((n) => fetch(files[n].url).then((r) => r.arrayBuffer()).catch(() => {}));
    if (navigator.serviceWorker.controller) return ask();
    navigator.serviceWorker.addEventListener('controllerchange', ask, { once: true });
  }
  page.keepVoices = keepVoices;

  // At a start, a version that arrived during an earlier visit takes over at once; and a start
  // asks the server for a new version, beside loading this one from the kept files. The game's
  // loading never waits for that answer (nor is it asked without a network). A new version found
  // before the first frame shows installs (its changed files fetched, the loading screen kept up)
  // and starts in place of this one; one found later, or that takes too long to arrive, starts
  // next time.
  function newVersionFirst() {
    const sw = navigator.serviceWorker;
    if (!sw || !sw.controller || navigator.onLine === false) return Promise.resolve();
    const never = new Promise(() => {});  // the page reloads into the new version
    const after = (ms) => new Promise((r) => setTimeout(() => r(null), ms));
    return sw.getRegistration().then((reg) => {
      if (!reg) return undefined;
      watch(reg);
      if (switching) return never;
      page.loading.update = 'asking';
      const found = new Promise((r) => reg.addEventListener('updatefound', () => r(reg.installing), { once: true }));
      const asked = reg.update().then(() => reg.installing || reg.waiting, () => null);
      return Promise.race([asked, found]).then((w) => {
        if (!w) {
          page.loading.update = 'none';
          return undefined;
        }
        if (gameRunning()) {
          page.loading.update = 'later';  // found once the game showed: kept for the next start
          return undefined;
        }
        page.loading.update = 'installing';
        const installed = new Promise((r) => {
          const check = () => {
            if (w.state === 'installed' || w.state === 'activated') r(true);
            else if (w.state === 'redundant') r(false);
          };
          w.addEventListener('statechange', check);
          check();
        });
        return Promise.race([installed, after(INSTALL_MS)]).then((ok) => {
          if (ok) takeOver(reg.waiting || w);
          if (switching) return never;
          page.loading.update = 'later';
          return undefined;
        });
      });
    }, () => undefined);
  }
})();
