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

  function note(what) {
    page.events.push({ event: 'page', what });
  }

  // --- saved data: IndexedDB behind the data directory ---------------------------------------
  // Loaded before the game starts (so the stores open on the saved files), written back after
  // each committed write. Writes that arrive while one is running are folded into one more.
  let syncing = false, again = false;
  function syncData() {
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) { page.syncError = String(err); console.error('saving failed: ' + err); }
      else page.syncs++;
      if (again) { again = false; syncData(); }
    });
  }

  function mountData() {
    const FS = Module.FS;
    FS.mkdir(DATA_DIR);
    FS.mount(FS.filesystems.IDBFS, {}, DATA_DIR);
    Module.addRunDependency('tapalong-data');
    FS.syncfs(true, (err) => {
      if (err) console.error('loading saved data failed: ' + err);
      note('data-loaded');
      Module.removeRunDependency('tapalong-data');
    });
  }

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
    const ctx = audioContext();
    if (ctx && ctx.state !== 'running') ctx.resume().then(watchAudio, () => {});
    watchAudio();
  }
  for (const type of ['pointerdown', 'pointerup', 'mousedown', 'touchend', 'keydown', 'click'])
    window.addEventListener(type, unlockAudio, { capture: true, passive: true });

  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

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
