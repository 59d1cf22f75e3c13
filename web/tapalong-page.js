// The page around the game: where the saved data lives, the sound unlock, and a record of the
// game's events for whoever drives the page (the browser test reads window.tapalong).
'use strict';

(function () {
  const DATA_DIR = '/data';
  const canvas = document.getElementById('canvas');
  const page = {
    events: [],        // the game's trace events, parsed, plus the page's own ("page" events)
    started: false,    // the frame loop is running
    audio: 'none',     // the sound's state: none, suspended, running
    syncs: 0,          // IndexedDB writes finished
    syncError: null,
  };
  window.tapalong = page;

  // --- the family's language -------------------------------------------------------------------
  // The game keeps the family's choice in its store; it also tells the page (keepLanguage), which
  // needs it before the game runs, to fetch only that language's voice. Else the browser's own
  // languages, as the game itself reads them; else English.
  const LANGUAGE_KEY = 'tapalong-language';
  const words = window.tapalongWords || {};
  const known = (code) => code === 'en' || Object.prototype.hasOwnProperty.call(words, code);
  function startLanguage() {
    try {
      const kept = localStorage.getItem(LANGUAGE_KEY);
      if (kept && known(kept)) return kept;
    } catch (e) { /* no storage: the browser's language */ }
    for (const l of navigator.languages || [navigator.language || 'en']) {
      const code = String(l).toLowerCase().split(/[-_]/)[0];
      if (known(code)) return code;
    }
    return 'en';
  }
  page.language = startLanguage();
  page.keepLanguage = (code) => {
    page.language = code;
    try { localStorage.setItem(LANGUAGE_KEY, code); } catch (e) { /* kept for this visit only */ }
  };
  // The page's own texts in the game's language; English is the key.
  const tr = (english) => (words[page.language] && words[page.language][english]) || english;
  document.documentElement.lang = page.language;
  const loadingScreen = document.getElementById('loading');
  if (loadingScreen) loadingScreen.setAttribute('aria-label', tr('Tapalong is loading'));

  function note(what) {
    page.events.push({ event: 'page', what });
  }

  // --- saved data: IndexedDB behind the data directory ---------------------------------------
  // Loaded before the game starts (so the stores open on the saved files), written back after
  // each committed write. Writes that arrive while one is running are folded into one more.
  // Each write puts back the whole data directory, so only the tab that holds the book (below)
  // writes at all. A write that fails because the database went away (the site's data cleared
  // while playing) opens it afresh and writes everything again; only a finished write counts.
  let syncing = false, again = false, settled = null;
  function syncData() {
    if (page.book !== 'held') return;  // another tab has the book: this one keeps nothing
    if (syncing) { again = true; return; }
    syncing = true;
    writeData(true);
  }
  function writeData(mayReopen) {
    Module.FS.syncfs(false, (err) => {
      if (err && mayReopen) {
        // IDBFS keeps its connection; drop it so the next write opens the database again.
        const idb = Module.FS.filesystems.IDBFS;
        if (idb && idb.dbs) delete idb.dbs[DATA_DIR];
        note('data-reopened');
        writeData(false);
        return;
      }
      syncing = false;
      if (err) {
        page.syncError = String(err);
        console.error('saving failed: ' + err);
        tell('not-saved');
      } else {
        page.syncs++;
        page.syncError = null;
        hideTold('not-saved');
      }
      if (again) { again = false; syncData(); return; }
      if (settled) { const done = settled; settled = null; done(); }
    });
  }
  // Resolves once no write is running or waiting.
  function writesDone() {
    return new Promise((resolve) => {
      if (!syncing && !again) resolve();
      else settled = resolve;
    });
  }

  function mountData() {
    const FS = Module.FS;
    FS.mkdir(DATA_DIR);
    FS.mount(FS.filesystems.IDBFS, {}, DATA_DIR);
    Module.addRunDependency('tapalong-data');
    holdBook().then(() => FS.syncfs(true, (err) => {
      if (err) console.error('loading saved data failed: ' + err);
      note('data-loaded');
      Module.removeRunDependency('tapalong-data');
    }));
  }

  // --- one book across tabs --------------------------------------------------------------------
  // One tab of this site holds the book (a Web Lock) and only it loads and writes the saved data.
  // A second tab shows a friendly "already open" screen; its play button asks the first to let go:
  // the first finishes its writes, stops and says where the game went, and the second loads the
  // book as the first left it. A tab that does not answer within a few seconds is overruled.
  const BOOK = 'tapalong-book', TAKE_OVER = 'tapalong-take-over';
  page.book = 'none';  // none, held, elsewhere (another tab has it), moved (given to another tab)
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(BOOK) : null;
  let letGo = null;
  function holdBook() {
    if (!navigator.locks) { page.book = 'held'; return Promise.resolve(); }
    return new Promise((granted) => {
      let got = false;
      const hold = (lock) => {
        if (!lock) return 'busy';
        got = true;
        hideTold('elsewhere');
        page.book = 'held';
        note('book-held');
        granted();
        return new Promise((resolve) => { letGo = resolve; });
      };
      // Losing a lock that was held (overruled by another tab) stops this one.
      const held = (request) => request.catch(() => { if (got) lost(); });
      // Asks the tab that has the book to let go, and waits for it.
      let asked = false;
      const takeOver = () => {
        if (asked) return;
        asked = true;
        const waiting = new AbortController();
        held(navigator.locks.request(BOOK, { signal: waiting.signal }, hold));
        if (channel) channel.postMessage('let-go');
        setTimeout(() => {
          if (got) return;
          waiting.abort();
          held(navigator.locks.request(BOOK, { steal: true }, hold));
        }, 3000);
      };
      if (sessionStorage.getItem(TAKE_OVER) === '1') {
        // this tab's play button, pressed before it reloaded to load the book afresh
        sessionStorage.removeItem(TAKE_OVER);
        takeOver();
        return;
      }
      held(navigator.locks.request(BOOK, { ifAvailable: true }, hold)).then((r) => {
        if (r !== 'busy') return;
        page.book = 'elsewhere';
        note('book-elsewhere');
        tell('elsewhere', takeOver);
      });
    });
  }
  function lost() {
    if (page.book === 'moved') return;
    page.book = 'moved';
    note('book-moved');
    if (Module.pauseMainLoop) Module.pauseMainLoop();
    const ctx = audioContext();
    if (ctx) ctx.suspend();
    tell('moved', () => { sessionStorage.setItem(TAKE_OVER, '1'); location.reload(); });
  }
  if (channel) channel.onmessage = (e) => {
    if (e.data !== 'let-go' || page.book !== 'held') return;
    // Nothing more is written from here once the writes under way are done.
    if (Module.pauseMainLoop) Module.pauseMainLoop();
    writesDone().then(() => {
      lost();
      if (letGo) letGo();
    });
  };

  // --- what the page tells the player ----------------------------------------------------------
  // Pictures first (the bear and a big play button), a short line for a grown-up under them.
  const BEAR = '<svg viewBox="0 0 200 200" width="100%" height="100%" aria-hidden="true">' +
    '<circle cx="52" cy="58" r="30" fill="#A8683A" stroke="#3A2E4D" stroke-width="8"/>' +
    '<circle cx="148" cy="58" r="30" fill="#A8683A" stroke="#3A2E4D" stroke-width="8"/>' +
    '<circle cx="100" cy="110" r="74" fill="#C98A4E" stroke="#3A2E4D" stroke-width="8"/>' +
    '<ellipse cx="100" cy="136" rx="34" ry="26" fill="#F3D9B5"/>' +
    '<circle cx="74" cy="98" r="9" fill="#3A2E4D"/><circle cx="126" cy="98" r="9" fill="#3A2E4D"/>' +
    '<ellipse cx="100" cy="124" rx="12" ry="8" fill="#3A2E4D"/>' +
    '<path d="M86,146 Q100,158 114,146" fill="none" stroke="#3A2E4D" stroke-width="6" stroke-linecap="round"/></svg>';
  const PLAY = '<svg viewBox="0 0 100 100" width="100%" height="100%" aria-hidden="true">' +
    '<circle cx="50" cy="50" r="44" fill="#4CC36B" stroke="#3A2E4D" stroke-width="6"/>' +
    '<path d="M40,30 L72,50 L40,70 Z" fill="#FFFFFF" stroke="#3A2E4D" stroke-width="5" stroke-linejoin="round"/></svg>';
  const SAYS = {
    elsewhere: tr('Tapalong is open in another tab. Tap the green button to play here.'),
    moved: tr('Tapalong is now open in another tab. Tap the green button to play here again.'),
    'not-saved': tr('Stickers and settings cannot be saved in this browser right now.'),
  };
  const told = {};
  function tell(what, play) {
    if (told[what]) return;
    const box = document.createElement('div');
    box.id = 'tapalong-' + what;
    box.setAttribute('role', 'dialog');
    if (play) {
      box.style.cssText = 'position:fixed;inset:0;z-index:20;display:flex;flex-direction:column;' +
        'align-items:center;justify-content:center;gap:3vmin;background:linear-gradient(#6EC3FF,#BDE7FF 70%,#E6F7FF);' +
        'font:600 max(16px,3.2vmin) sans-serif;color:#3A2E4D;text-align:center;touch-action:none;user-select:none';
      box.innerHTML = '<div style="width:32vmin;height:32vmin">' + BEAR + '</div>' +
        '<button type="button" aria-label="' + tr('Play here') + '" style="width:24vmin;height:24vmin;min-width:96px;' +
        'min-height:96px;padding:0;border:0;background:none;cursor:pointer">' + PLAY + '</button>' +
        '<p style="margin:0 6vmin;max-width:60ch">' + SAYS[what] + '</p>';
      box.querySelector('button').addEventListener('click', () => play());
    } else {
      box.style.cssText = 'position:fixed;left:0;right:0;bottom:0;z-index:10;padding:1.2em;background:#FFF3C4;' +
        'color:#3A2E4D;font:600 16px sans-serif;text-align:center;border-top:4px solid #FFB81C';
      box.textContent = SAYS[what];
    }
    document.body.appendChild(box);
    told[what] = box;
    note('told-' + what);
  }
  function hideTold(what) {
    if (!told[what]) return;
    told[what].remove();
    delete told[what];
  }

  // --- the game is landscape -------------------------------------------------------------------
  // Upright, the game shows its turn-me picture; where the browser allows it (full screen, or
  // an installed app), a tap there also asks the browser to turn the page.
  let turning = false;
  function askLandscape() {
    const o = screen.orientation;
    if (turning || window.innerHeight <= window.innerWidth || !o || !o.lock) return;
    turning = true;
    const root = document.documentElement;
    const full = document.fullscreenElement || !root.requestFullscreen
      ? Promise.resolve() : root.requestFullscreen({ navigationUI: 'hide' });
    full.then(() => o.lock('landscape'))
      .then(() => note('landscape-locked'), () => note('landscape-refused'))
      .finally(() => { turning = false; });
  }
  window.addEventListener('touchend', askLandscape, { capture: true, passive: true });

  // --- sound: browsers open it only after a gesture --------------------------------------------
  // Touchstart does not count as one, and a resume outside a gesture is refused, so keep trying
  // on every kind of gesture until the sound runs. What the game plays before then waits in the
  // mixer and is heard once the sound opens.
  function audioContext() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  function watchAudio() {
    const ctx = audioContext();
    if (!ctx) return;
    if (page.audio !== ctx.state) {
      page.audio = ctx.state;
      note('audio-' + ctx.state);
    }
  }
  function unlockAudio() {
    if (page.book === 'moved') return;  // the game plays in another tab now
    const ctx = audioContext();
    if (ctx && ctx.state !== 'running') ctx.resume().then(watchAudio, () => {});
    watchAudio();
  }
  for (const type of ['pointerdown', 'pointerup', 'mousedown', 'touchend', 'keydown', 'click'])
    window.addEventListener(type, unlockAudio, { capture: true, passive: true });

  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // --- WebGL: keep the canvas's pixels, no wait for the GPU at every frame -------------------------
  // The game's canvas keeps what was drawn on it from frame to frame, so a frame repaints only
  // what changed (the game sees this in the context's attributes).
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, attrs) {
    if (this === canvas && /^(webgl|webgl2|experimental-webgl)$/.test(type))
      attrs = Object.assign({}, attrs, { preserveDrawingBuffer: true });
    return getContext.call(this, type, attrs);
  };
  // WebGL answers checkFramebufferStatus only once the GPU process has caught up with every command
  // before it. SDL asks each time it draws into its frame texture (once a drawn frame), so the
  // page's frame waited for the whole of the last frame's drawing. A framebuffer given the same
  // texture again is as complete as it was: each pair is asked once.
  for (const Ctx of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!Ctx) continue;
    const proto = Ctx.prototype;
    const bind = proto.bindFramebuffer, attach = proto.framebufferTexture2D, check = proto.checkFramebufferStatus;
    const state = new WeakMap();  // context -> { bound, attached: Map(framebuffer -> texture), complete: WeakMap }
    const of = (gl) => {
      let s = state.get(gl);
      if (!s) state.set(gl, s = { bound: null, attached: new WeakMap(), complete: new WeakMap() });
      return s;
    };
    proto.bindFramebuffer = function (target, fb) {
      if (target === this.FRAMEBUFFER) of(this).bound = fb;
      return bind.call(this, target, fb);
    };
    proto.framebufferTexture2D = function (target, at, texTarget, tex, level) {
      const s = of(this);
      if (s.bound) s.attached.set(s.bound, at === this.COLOR_ATTACHMENT0 && level === 0 ? tex : null);
      return attach.call(this, target, at, texTarget, tex, level);
    };
    proto.checkFramebufferStatus = function (target) {
      const s = of(this), fb = s.bound, tex = fb && s.attached.get(fb);
      if (target !== this.FRAMEBUFFER || !tex) return check.call(this, target);
      if (s.complete.get(fb) === tex) return this.FRAMEBUFFER_COMPLETE;
      const status = check.call(this, target);
      if (status === this.FRAMEBUFFER_COMPLETE) s.complete.set(fb, tex);
      return status;
    };
  }

  window.Module = {
    canvas,
    arguments: ['--data-dir', DATA_DIR],
    preRun: [mountData],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    tapalongEvent: (line) => page.events.push(JSON.parse(line)),
    tapalongSyncData: syncData,
    tapalongStarted: () => {
      page.started = true;
      watchAudio();
      const ctx = audioContext();
      if (ctx) ctx.addEventListener('statechange', watchAudio);
    },
    // The game's queries, in the headless runner's terms: the object tree, and the
    // 1920x1080 reference-screen point a tap on an object presses.
    dump: () => JSON.parse(Module.UTF8ToString(Module._tapalong_dump())),
    frames: () => JSON.parse(Module.UTF8ToString(Module._tapalong_frames())),
    tapPoint: (path) =>
      JSON.parse(Module.UTF8ToString(Module.ccall('tapalong_tap_point', 'number', ['string'], [path]))),
  };
})();
