// The page's side of the browser backend (window.WDU): canvas size, input, images, sounds, text, pictures,
// loading bar, scripted-play results. The game (game.js, game.wasm) calls these from web_platform.cpp.
'use strict';
(() => {
  // The parameters that exist for tests and tools act only where tests run: a page from this machine (a loopback
  // address) or a build made for tests. Anywhere else a link cannot change the game: they are ignored, said once.
  const given = new URLSearchParams(location.search);
  const testing = SITE.tests === true || ['127.0.0.1', '[::1]', 'localhost'].includes(location.hostname);
  const params = testing ? given : new URLSearchParams(given.has('verbose') ? 'verbose' : '');
  const ignored = [...new Set(given.keys())].filter((name) => !params.has(name));
  if (ignored.length) {
    console.warn('winter-dress-up: ignored here (only a local page or a test build takes them): ' + ignored.join(', '));
  }
  const canvas = document.getElementById('canvas');
  const bar = document.getElementById('loading-bar');
  const loadingBox = document.getElementById('loading');
  // The trace as far as test drivers read it: all of a play script's, else the latest lines only, so that a long
  // live game keeps no more than a few hundred kB.
  window.gameTrace = [];
  const kLiveTraceLines = 1000;
  const verbose = params.has('verbose');

  const base = SITE.base;
  let assetMap = null;  // built sound path -> converted file, from assets.json
  const assetKey = (file) => file.replace(/^\/assets\//, '');
  // Images by the tier and format the page chose (index.html); sounds as assets.json says.
  const assetUrl = (file) => {
    const key = assetKey(file);
    if (key.endsWith('.png')) return `${base}img/${SITE.tier}/${key.slice(0, -4)}.${SITE.format}`;
    return base + ((assetMap && assetMap[key]) || 'assets/' + key);
  };
  // The title's first images, which came in one file (a 4-byte length, that much JSON of [file, bytes], the
  // images one after another), decoded as soon as they arrive, while the game's code may still be on its way.
  const decodeOptions = {premultiplyAlpha: 'premultiply', colorSpaceConversion: 'none'};
  const packed = new Map();
  const packReady = SITE.ready.then(() => SITE.pack).then((r) => r && counted(r, 'pack').arrayBuffer())
    .then(async (buffer) => {
    // A damaged pack is left aside: its images come one by one.
    if (!buffer || !(await intact(buffer, SITE.sums['title-' + SITE.tier + '.' + SITE.format + '.pack']))) return;
    const length = new DataView(buffer).getUint32(0, true);
    let at = 4 + length;
    for (const [file, bytes] of JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, length)))) {
      const blob = new Blob([new Uint8Array(buffer, at, bytes)], {type: 'image/' + SITE.format});
      packed.set(file, {blob, bitmap: createImageBitmap(blob, decodeOptions)});
      at += bytes;
    }
  }).catch(() => {});
  // The service worker fetches the rest of the game only while the page waits for nothing.
  const tellWorker = (message) => {
    const r = window.gameWorker;
    for (const w of r ? [r.installing, r.waiting, r.active] : []) if (w) w.postMessage(message);
  };
  // Whether the page waits for files of its own (the worker's registration waits for it).
  window.gameBusy = () => pending > 0;
  if ('serviceWorker' in navigator) {
    // A worker asks which build each page runs before it lets a build's cache go.
    navigator.serviceWorker.addEventListener('message', (e) => {
      if (e.data && e.data.ask === 'build' && e.ports[0]) e.ports[0].postMessage({build: SITE.build});
    });
    navigator.serviceWorker.startMessages();
  }
  // The loading bar. Most of it is the bytes of the files every start needs (the code, the title's packed images),
  // counted as they arrive, each file weighed by what it sends over the network (the build tells both sizes); then
  // the runtime's start and assets.json; then the files the first scene asks for as the game boots. Each part only
  // fills, so the bar never goes back.
  let total = 0, pending = 0, lastProgress = performance.now();
  const code = {parts: 2, done: 0};  // assets.json, the runtime
  const kBytesShare = 0.85, kCodeShare = 0.05;
  const bytesRead = {'game.wasm': 0, 'game.data': 0, 'game.js': 0, pack: 0};
  const packName = () => 'title-' + SITE.tier + '.' + (SITE.format || 'avif') + '.pack';
  const bytesPart = () => {
    let got = 0, all = 0;
    for (const [name, read] of Object.entries(bytesRead)) {
      const [raw, sent] = (SITE.sizes || {})[name === 'pack' ? packName() : name] || [0, 0];
      if (!raw) continue;
      got += (sent || raw) * Math.min(1, read / raw);
      all += sent || raw;
    }
    return all > 0 ? got / all : 0;
  };
  let shown = 0, barDone = false;
  const barBox = bar && bar.parentElement;
  const showProgress = () => {
    // Music that only a loop waits for joins when it arrives: not part of the bar.
    const music = [...players.values()].filter((p) => p.waiting && !buffers[p.waiting.sound]).length;
    const files = total - music > 0 ? Math.min(1, (total - pending) / (total - music)) : 0;
    const at = Math.max(shown, kBytesShare * bytesPart() + kCodeShare * code.done / code.parts +
                                 (1 - kBytesShare - kCodeShare) * files);
    if (at === shown && window.gameLoadingShown) return;
    shown = at;
    window.gameLoadingShown = (window.gameLoadingShown || []).concat([Math.round(at * 1000) / 1000]).slice(-400);
    if (bar) bar.style.width = Math.round(100 * at) + '%';
    if (barBox) barBox.setAttribute('aria-valuenow', String(Math.round(100 * at)));
  };
  // A response whose body tells the bar of its bytes as they are read (after any content coding: the file's own).
  const counted = (r, name) => {
    if (!r.body || typeof TransformStream !== 'function') return r;
    let read = 0;
    const count = new TransformStream({transform(chunk, out) {
      read += chunk.byteLength;
      lastProgress = performance.now();
      // A second try starts again from nothing: the bar stays where it was until it catches up.
      bytesRead[name] = Math.max(bytesRead[name], read);
      showProgress();
      out.enqueue(chunk);
    }});
    return new Response(r.body.pipeThrough(count), {status: r.status, statusText: r.statusText, headers: r.headers});
  };
  // game.js comes as a script: all at once. (A load event passes the document, never the window.)
  document.addEventListener('load', (e) => {
    if (e.target && e.target.tagName === 'SCRIPT' && /\/game\.js$/.test(e.target.src)) {
      bytesRead['game.js'] = Infinity;
      showProgress();
    }
  }, true);
  const codePart = () => {
    ++code.done;
    showProgress();
  };
  window.gameLoadFailures = 0;
  window.gameLoadRetries = 0;
  // A problem reaches the console once, however often the file is asked for again.
  const said = new Set();
  const sayOnce = (text, prefix = '') => {
    if (said.has(text)) return;
    said.add(text);
    console.warn(prefix + text);
  };
  const failed = (what, e) => {
    ++window.gameLoadFailures;
    sayOnce(what + ': ' + e);
  };
  window.gameLoads = [];

  // ---- when the game cannot run -----------------------------------------------------------------------------
  // A picture for the child and one sentence for the grown-up, in place of the loading bar.
  const reasons = {
    webgl: 'This browser cannot draw the game: it has no WebGL. Turn on hardware acceleration in its settings, ' +
           'or try another browser.',
    old: 'This browser is too old for the game. Update it, or try another browser.',
    network: 'The game could not download. Check the internet connection, then try again.',
    broken: 'The game could not start. Try again, or come back later.',
  };
  let failure = null;
  function cannotRun(kind, detail) {
    if (failure || window.gameStarted) return;
    failure = window.gameFailure = kind;
    window.gameFailureMs = performance.now();
    window.gameFailureDetail = detail;
    if (detail) sayOnce('winter-dress-up: ' + detail);
    if (loadingBox) loadingBox.hidden = true;
    document.getElementById('failed-text').textContent = reasons[kind];
    document.getElementById('retry').hidden = kind !== 'network' && kind !== 'broken';
    document.getElementById('failed').hidden = false;
  }
  document.getElementById('retry').addEventListener('click', () => {
    try { sessionStorage.setItem(kAgain, '1'); } catch (e) { /* the retries go past the cache all the same */ }
    location.reload();
  });
  // The page checked before it fetched anything of the game (index.html).
  if (SITE.unable === 'old') cannotRun('old', 'this browser has no WebAssembly');
  else if (SITE.unable === 'webgl') cannotRun('webgl', 'this browser has no WebGL');
  // A game file that fails to arrive: the code, the packed files, or nothing at all for a long while.
  // game.js is asked for again like any other file, as a new script element.
  let codeScriptTries = 0;
  addEventListener('error', (e) => {
    const t = e.target;
    if (t && t.tagName === 'SCRIPT' && /\/game\.js$/.test(t.src) && codeScriptTries < kRetryPausesMs.length) {
      ++window.gameLoadRetries;
      setTimeout(() => {
        // Asked past the browser's cache first, so that the script element finds the good answer there.
        fetch(t.src, {cache: 'reload'}).catch(() => {}).then(() => {
          const next = document.createElement('script');
          next.src = t.src;
          next.integrity = t.integrity;
          next.async = true;
          document.body.appendChild(next);
        });
      }, kRetryPausesMs[codeScriptTries++]);
      return;
    }
    if (t && t.tagName === 'SCRIPT') cannotRun('network', 'cannot load ' + t.src);
    else if (/NetworkError for|\.data\b/.test(String(e.message))) cannotRun('network', String(e.message));
    else if (runtimeReady && !window.gameStarted && e instanceof ErrorEvent) {
      // What the game's start left uncaught (a scene file it cannot read): it never comes to its first frame.
      e.preventDefault();
      cannotRun('broken', 'the game stopped as it started (' + e.message + ')');
    }
  }, true);
  addEventListener('unhandledrejection', (e) => {
    // The abort that follows a failure is said already.
    if (failure && /Aborted/.test(String(e.reason))) e.preventDefault();
  });
  const stallSeconds = 15;
  const watchdog = setInterval(() => {
    if (window.gameStarted || failure || window.gameExit !== undefined) return clearInterval(watchdog);
    if (performance.now() - lastProgress > stallSeconds * 1000)
      cannotRun('network', 'nothing arrived for ' + stallSeconds + ' s');
  }, 500);
  const track = (promise, what) => {
    ++total;
    if (++pending === 1) tellWorker({busy: true});
    const begun = performance.now();
    promise.finally(() => {
      lastProgress = performance.now();
      // The first visit's loads, for the benchmark (a long game would make the list grow for good).
      if (window.gameLoads.length < 300) window.gameLoads.push([what, Math.round(begun), Math.round(performance.now())]);
      if (--pending === 0) tellWorker({busy: false});
      if (!barDone) showProgress();
    });
    return promise;
  };
  // ---- files as the build made them ----------------------------------------------------------------------------
  // Each file of the build's folder has its size and SHA-256 in the build's list (files.json), whose own sum, and
  // those of the files the title waits for, are in the page (SITE.sums). The list comes when a file not among
  // those is first asked for.
  const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
  // Web Crypto is there only on https and on this machine: a page served plainly to another (a phone on the same
  // network, for a try) checks the size alone.
  const intact = async (bytes, sum) => !!sum && bytes.byteLength === sum[0] &&
    (!(window.crypto && crypto.subtle) || hex(await crypto.subtle.digest('SHA-256', bytes)) === sum[1]);
  let buildList = null;
  const sumOf = (name) => {
    if (SITE.sums[name]) return Promise.resolve(SITE.sums[name]);
    // A list that could not come is asked for again by the next file.
    buildList = buildList || fetchAgain(base + 'files.json')
      .then((bytes) => JSON.parse(new TextDecoder().decode(bytes)))
      .catch((e) => {
        buildList = null;
        throw e;
      });
    return buildList.then((list) => list[name]);
  };
  // "Try again" asks past the browser's cache from the first request on: the answer kept there may be the fault.
  const kAgain = 'winter-dress-up-again';
  let again = false;
  try {
    again = !!sessionStorage.getItem(kAgain);
    sessionStorage.removeItem(kAgain);
  } catch (e) { /* no storage: the retries still go past the cache */ }
  // A file is asked for again after a growing pause before it counts as failed: a phone's network drops now and
  // then.
  const kRetryPausesMs = [250, 750, 2000];
  // An error, a body cut off halfway or an answer that is not the build's file is asked for again past the
  // browser's cache (a host may have let it keep a bad answer). Resolves with the checked bytes; read(response)
  // gives them (by default, all of the body). Where the network fails, `instead` (another address of the same
  // picture: the other image tier) is taken from this build's offline cache if it is there.
  const fetchAgain = (url, {read = (r) => r.arrayBuffer(), instead = null} = {}) => {
    const name = url.startsWith(base) ? url.slice(base.length) : null;
    const check = (bytes) => (name === null ? bytes : sumOf(name).then((sum) => intact(bytes, sum)).then((ok) => {
      if (!ok) throw new Error(bytes.byteLength + ' bytes that are not the build\'s file');
      return bytes;
    }));
    // Opened only if it is there: an empty one made here would pass for the worker's.
    const cacheName = 'winter-dress-up-' + SITE.build;
    const kept = () => (instead && 'caches' in window ? caches.has(cacheName)
      .then((has) => has && caches.open(cacheName).then((c) => c.match(new URL(instead, location.href).href)))
      .then((r) => r && r.arrayBuffer().then((bytes) => sumOf(instead.slice(base.length))
        .then((sum) => intact(bytes, sum)).then((ok) => (ok ? bytes : null)))) : Promise.resolve(null));
    const attempt = (n) => fetch(url, n > 0 || again ? {cache: 'reload'} : {}).then((r) => {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return Promise.resolve(read(r)).then(check);
    }, (e) => kept().catch(() => null).then((bytes) => {
      if (bytes) return bytes;
      throw e;
    })).catch((e) => {
      if (n >= kRetryPausesMs.length) throw e;
      ++window.gameLoadRetries;
      return new Promise((resolve) => setTimeout(resolve, kRetryPausesMs[n])).then(() => attempt(n + 1));
    });
    return attempt(0);
  };

  const waitingForStart = [];
  const afterStart = (f) => (window.gameStarted ? f() : waitingForStart.push(f));

  // ---- input ---------------------------------------------------------------------------------------------------
  const presses = [];
  let escapeHeld = false, backFrames = 0, touchDownAt = -Infinity;
  const toCanvas = (clientX, clientY) => {
    const r = canvas.getBoundingClientRect();
    return [(clientX - r.left) * canvas.width / r.width, (clientY - r.top) * canvas.height / r.height];
  };
  // Only the first finger taps, as on a phone's game: a second finger down meanwhile does nothing.
  canvas.addEventListener('touchstart', (e) => {
    e.preventDefault();
    touchDownAt = performance.now();
    if (e.touches.length !== e.changedTouches.length) return;
    const t = e.changedTouches[0];
    presses.push(toCanvas(t.clientX, t.clientY));
  }, {passive: false});
  canvas.addEventListener('touchend', (e) => { e.preventDefault(); unlockAudio(); }, {passive: false});
  canvas.addEventListener('mousedown', (e) => {
    if (e.button === 0) presses.push(toCanvas(e.clientX, e.clientY));
    unlockAudio();
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  addEventListener('keydown', (e) => {
    if (e.key === 'Escape') {
      escapeHeld = true;
      backFrames = Math.max(backFrames, 1);  // a press shorter than a frame still reaches the game
      e.preventDefault();
    } else {
      unlockAudio();
    }
  });
  addEventListener('keyup', (e) => { if (e.key === 'Escape') escapeHeld = false; });
  addEventListener('pointerup', () => unlockAudio());
  addEventListener('click', () => unlockAudio());
  // The phone's Back button: one page of history is ours, and going back from it is Back in the game.
  if (!params.has('script')) {
    history.pushState({game: true}, '');
    addEventListener('popstate', () => {
      if (quitting) return;
      history.pushState({game: true}, '');
      backFrames = 2;
    });
  }

  // ---- the screen's shape --------------------------------------------------------------------------------------
  // The game's layouts reach from 1:1 to the widest screens. A window taller than wide shows the turn picture on a
  // touch screen held upright (a phone, a tablet); anywhere else (a desktop's window, a tablet's split screen) the
  // game plays in its middle square, letterboxed as on the desktop.
  const touch = matchMedia('(pointer: coarse)');
  const screenUpright = () => {
    const o = screen.orientation && screen.orientation.type;
    if (o) return o.startsWith('portrait');
    if (typeof window.orientation === 'number') return Math.abs(window.orientation) !== 90;
    return screen.height > screen.width;
  };
  let turnShown = false;
  const fitScreen = () => {
    const tall = innerHeight > innerWidth;
    turnShown = tall && touch.matches && screenUpright();
    document.documentElement.dataset.screen = turnShown ? 'turn' : tall ? 'boxed' : 'full';
  };
  fitScreen();
  addEventListener('resize', fitScreen);
  addEventListener('orientationchange', fitScreen);
  if (screen.orientation && screen.orientation.addEventListener) {
    screen.orientation.addEventListener('change', fitScreen);
  }
  if (touch.addEventListener) touch.addEventListener('change', fitScreen);

  // ---- sound ---------------------------------------------------------------------------------------------------
  const AudioContextType = window.AudioContext || window.webkitAudioContext;
  const ctx = AudioContextType ? new AudioContextType() : null;
  let unlocked = false, quitting = false;
  // Sound runs while the page is shown and the player has unlocked it; anything else that stops it (the system
  // taking the sound for a call, a frozen page thawing, a return from the back-forward cache) is undone as soon as
  // the browser lets us.
  const wantSound = () => ctx && unlocked && !document.hidden && !quitting;
  const keepSound = () => {
    if (!ctx) return;
    if (!wantSound()) {
      if (ctx.state === 'running' && (document.hidden || quitting)) ctx.suspend();
    } else if (ctx.state !== 'running' && ctx.state !== 'closed') {
      ctx.resume().catch(() => {});
    }
  };
  function unlockAudio() {
    if (!ctx || document.hidden) return;
    unlocked = true;
    keepSound();
  }
  document.addEventListener('visibilitychange', keepSound);
  if (ctx) {
    ctx.addEventListener('statechange', () => {
      window.gameAudioStates = (window.gameAudioStates || []).concat([ctx.state]).slice(-50);
      if (ctx.state === 'running') settleHeld();
      keepSound();
    });
    // An interruption may end without an event: try again now and then while sound is wanted and not running.
    setInterval(() => { if (wantSound() && ctx.state !== 'running') keepSound(); }, 1000);
  }
  // A frozen or cached page passes no game time, as a hidden one: the next frame counts none.
  let lifeBreak = false;
  const lifeEvent = (e) => {
    if (e.type === 'pageshow' && !e.persisted) return;
    lifeBreak = true;
    window.gameLifeEvents = (window.gameLifeEvents || []).concat([e.type]).slice(-50);
    if (e.type !== 'freeze' && e.type !== 'pagehide') keepSound();
  };
  addEventListener('pageshow', lifeEvent);
  addEventListener('pagehide', lifeEvent);
  document.addEventListener('freeze', lifeEvent);
  document.addEventListener('resume', lifeEvent);
  // Each sound is built as Ogg Opus and as AAC in MP4: this browser downloads the one it says it plays (Opus
  // first), and the other one only when decoding fails; &audio=opus|m4a puts one first.
  const probe = document.createElement('audio');
  const plays = (type) => !!(probe.canPlayType && probe.canPlayType(type));
  let formats = plays('audio/ogg; codecs="opus"') || !plays('audio/mp4; codecs="mp4a.40.2"') ? ['opus', 'm4a']
                                                                                             : ['m4a', 'opus'];
  const asked = params.get('audio');
  if (formats.includes(asked)) formats = [asked, ...formats.filter((f) => f !== asked)];
  window.gameAudioFormat = formats[0];
  let soundFiles = {};  // built sound -> {seconds, opus: {file, lead, whole}, m4a: {...}}, from assets.json
  // Where the sound is in what the decoder gave. A looped sound is built with its own end before it and its own
  // start after it: whatever a decoder cuts at either end, its length from inside the first part joins itself.
  // Otherwise a decoder that keeps the encoder's priming (and padding) gives as much as every packet holds, one
  // that cuts it gives the sound's own length.
  const placed = (buffer, sound, format) => {
    let start = 0;
    if (sound && sound.wrap) {
      start = sound.wrap;
    } else if (sound && Math.abs(buffer.duration - sound[format].whole) < Math.abs(buffer.duration - sound.seconds)) {
      start = sound[format].lead;
    }
    return {buffer, format, start, end: sound ? Math.min(buffer.duration, start + sound.seconds) : buffer.duration};
  };
  // A sound of a few kilobytes (a tap's click) comes at once; bigger ones wait for the music too.
  const kSmallSound = 4096;
  const fetchSound = (file, sound, format) => {
    const url = sound ? base + sound[format].file : assetUrl(file);
    const wait = sound && !sound.wrap && sound[format].bytes > kSmallSound ? afterMusic() : Promise.resolve();
    const bytes = wait.then(() => fetchAgain(url));
    if (sound && sound.wrap) musicFirst(bytes);
    return bytes.then((b) => ctx.decodeAudioData(b)).then((buffer) => placed(buffer, sound, format));
  };
  // On a slow link the title's music goes first, so that it plays soon after the first tap: the files asked for
  // while a looped sound is on its way (the next scenes' images, the font) wait for its bytes, for kMusicFirstMs at
  // most.
  const kMusicFirstMs = 4000;
  let musicComing = null;
  // Asked a moment later: a file asked for at the start, just before the music, waits too.
  const afterMusic = () => Promise.resolve().then(() => musicComing);
  const musicFirst = (arriving) => {
    const here = arriving.then(() => {}, () => {});
    const wait = Promise.race([here, new Promise((resolve) => setTimeout(resolve, kMusicFirstMs))]);
    musicComing = wait;
    wait.then(() => { if (musicComing === wait) musicComing = null; });
  };
  const buffers = [null], names = [null];
  const soundState = [null];  // 'coming', 'here' or 'failed', by sound
  // A one-shot asked for before its sound arrived plays when it arrives within this long, else it is skipped.
  const kLateOneShotMs = 300;
  let lateShots = [];  // {sound, id, asked}
  // Said once a sound, and only with ?verbose: a first visit's first tap may come before its click, which is no fault.
  window.gameLateSkips = {};
  const skippedLate = (file, ms) => {
    if (window.gameLateSkips[file]) return;
    window.gameLateSkips[file] = Math.round(ms);
    if (verbose) console.log('sound ' + file + ' arrived ' + Math.round(ms) + ' ms after it was played: skipped');
  };
  window.gameSoundStarts = {};  // built sound -> Web Audio starts
  // For test drivers: sounds asked for, decoded and failed, and sources started.
  window.gameAudio = {requested: 0, decoded: 0, failed: 0, started: 0};
  const players = new Map();  // player -> {gain, loop, waitingLoop}
  const player = (id) => {
    let p = players.get(id);
    if (!p) {
      p = {gain: ctx.createGain(), loop: null, waiting: null, playing: 0};
      p.gain.connect(ctx.destination);
      players.set(id, p);
    }
    return p;
  };
  const start = (p, id, loop) => {
    const sound = buffers[id];
    const source = ctx.createBufferSource();
    source.buffer = sound.buffer;
    source.connect(p.gain);
    if (loop) {
      source.loop = true;
      source.loopStart = sound.start;
      source.loopEnd = sound.end;
      source.start(0, sound.start);
    } else {
      source.start(0, sound.start, sound.end - sound.start);
    }
    window.gameSoundStarts[names[id]] = (window.gameSoundStarts[names[id]] || 0) + 1;
    ++window.gameAudio.started;
    return source;
  };
  // Players are numbered afresh for every sound object: one that only played once goes when it is done.
  const release = (p, playerId) => {
    if (--p.playing === 0 && !p.loop && !p.waiting && players.get(playerId) === p) {
      p.gain.disconnect();
      players.delete(playerId);
    }
  };
  // A one-shot asked for while the context is on its way to running waits for it and plays when it runs (Firefox's
  // runs 300-450 ms after the tap that resumed it, seconds on a busy machine); one still waiting after a start's
  // longest is skipped. On its way: sound is unlocked and wanted, or a finger is down whose lift will unlock it.
  const kStartWaitMs = 5000;
  let held = [];  // {p, playerId, id, asked}
  // A context starts only after the player's own gesture: an unlock the browser did not count as one (a script's
  // event) never runs it, and a one-shot held for it would never sound.
  const activated = () => !navigator.userActivation || navigator.userActivation.hasBeenActive;
  const starting = () => ctx.state === 'suspended' && !document.hidden && !quitting && activated() &&
                         (unlocked || performance.now() - touchDownAt < kStartWaitMs);
  const settleHeld = () => {
    const now = performance.now();
    const due = held;
    held = [];
    for (const h of due) {
      if (players.get(h.playerId) !== h.p) continue;  // stopped meanwhile
      if (now - h.asked > kStartWaitMs) {
        release(h.p, h.playerId);
      } else if (ctx.state === 'running') {
        --h.p.playing;
        playOnce(h.p, h.playerId, h.id);
      } else {
        held.push(h);
      }
    }
  };
  const playOnce = (p, playerId, id) => {
    ++p.playing;
    if (starting()) {
      held.push({p, playerId, id, asked: performance.now()});
      setTimeout(settleHeld, kStartWaitMs + 50);
      return;
    }
    const source = start(p, id, false);
    let over = false;
    const end = () => {
      if (over) return;
      over = true;
      release(p, playerId);
    };
    source.onended = end;
    // On a context that is not running (sound not unlocked yet, or the page hidden) it would wait, and sound
    // late with every other when it runs again: it is over when its time is, as if it had played.
    setTimeout(() => {
      try { source.stop(); } catch (e) { /* ended already */ }
      end();
    }, (buffers[id].end - buffers[id].start) * 1000 + 250);
  };
  const audio = {
    load(file) {
      if (!ctx) return 0;
      const id = buffers.length;
      buffers.push(null);
      soundState.push('coming');
      ++window.gameAudio.requested;
      const key = file.replace(/^\/assets\//, '');
      names[id] = key;
      // No sound is heard before the first tap: none comes before the title's images.
      afterStart(() => {
        const sound = soundFiles[key];
        const first = formats[0];
        const decoded = fetchSound(file, sound, first).catch((e) => {
          const other = formats.find((f) => f !== first);
          if (!sound) throw e;
          // This browser cannot decode the first format after all: this sound and every later one take the other.
          return fetchSound(file, sound, other).then((r) => {
            if (formats[0] === first) {
              formats = [other, first];
              window.gameAudioFormat = other;
            }
            return r;
          }, () => { throw e; });
        });
        track(decoded.then((buffer) => {
          buffers[id] = buffer;
          soundState[id] = 'here';
          ++window.gameAudio.decoded;
          for (const p of players.values()) {
            if (p.waiting && p.waiting.sound === id) {
              p.loop = start(p, id, true);
              p.waiting = null;
            }
          }
          const now = performance.now();
          const due = lateShots.filter((s) => s.sound === id);
          lateShots = lateShots.filter((s) => s.sound !== id);
          for (const s of due) {
            const p = players.get(s.id);
            if (!p) continue;
            if (now - s.asked <= kLateOneShotMs) playOnce(p, s.id, id);
            else skippedLate(file, now - s.asked);
          }
        }).catch((e) => {
          soundState[id] = 'failed';
          lateShots = lateShots.filter((s) => s.sound !== id);
          ++window.gameAudio.failed;
          failed('sound ' + file, e);
        }), file);
      });
      return id;
    },
    arrived: (sound) => !ctx || soundState[sound] !== 'coming',
    play(sound, id, volume, loop) {
      if (!ctx || !sound) return;
      const p = player(id);
      p.gain.gain.value = volume;
      if (loop) {
        if (p.loop) p.loop.stop();
        p.loop = null;
        p.waiting = null;
        // Music asked for before it has arrived starts when it does.
        if (buffers[sound]) p.loop = start(p, sound, true);
        else p.waiting = {sound};
      } else if (buffers[sound]) {
        playOnce(p, id, sound);
      } else if (soundState[sound] === 'coming') {
        lateShots.push({sound, id, asked: performance.now()});
      }
    },
    volume(id, volume) { if (ctx) player(id).gain.gain.value = volume; },
    // For test drivers: a loaded sound ('Audio/click.wav'), its decoded buffer and where the sound sits in it.
    sound: (key) => buffers.find((b, id) => b && names[id] === key) || null,
    stop(id) {
      const p = ctx && players.get(id);
      if (!p) return;
      if (p.loop) p.loop.stop();
      p.loop = p.waiting = null;
      p.gain.disconnect();
      players.delete(id);
      lateShots = lateShots.filter((s) => s.id !== id);
      held = held.filter((h) => h.playerId !== id);
    },
    context: ctx,
  };

  // ---- text ----------------------------------------------------------------------------------------------------
  const textCanvas = document.createElement('canvas');
  // The title shows no text: the font comes after it.
  afterStart(() => {
    if ('FontFace' in window) {
      track(afterMusic().then(() => fetchAgain(base + 'game-font.ttf')).then((bytes) => new FontFace('GameFont', bytes).load())
        .then((f) => document.fonts.add(f))
        .catch(() => {}), 'font');
    }
  });

  // ---- pictures ----------------------------------------------------------------------------------------------
  // The frame just drawn as a PNG: the main thread reads its pixels (one copy of the frame) and a worker makes the
  // RGB PNG the desktop makes; the canvas's own encoder adds an alpha channel and chunks in some browsers.
  let pictureWorker = null, pictureJobs = 0;
  const pictures = new Map();
  const pictureFailed = (error) => {
    for (const job of pictures.values()) job.reject(new Error(error));
    pictures.clear();
    pictureWorker = null;
  };
  function encodeFrame() {
    // The executor runs at once, in the frame that drew the picture.
    return new Promise((resolve, reject) => {
      const begun = performance.now();
      try {
        const w = canvas.width, h = canvas.height;
        const pixels = new Uint8Array(w * h * 4);
        GLctx.readPixels(0, 0, w, h, GLctx.RGBA, GLctx.UNSIGNED_BYTE, pixels);
        if (!pictureWorker) {
          pictureWorker = new Worker(base + 'picture_worker.js');
          pictureWorker.onmessage = (e) => {
            const job = pictures.get(e.data.id);
            pictures.delete(e.data.id);
            if (!job) return;
            if (e.data.png) job.resolve(new Blob([e.data.png], {type: 'image/png'}));
            else job.reject(new Error(e.data.error));
          };
          pictureWorker.onerror = (e) => pictureFailed(e.message || 'the picture encoder did not start');
        }
        const id = ++pictureJobs;
        pictures.set(id, {resolve, reject});
        pictureWorker.postMessage({id, width: w, height: h, pixels: pixels.buffer}, [pixels.buffer]);
      } catch (e) {
        reject(e);
      }
      window.gamePictureMainMs = performance.now() - begun;
    });
  }

  // ---- the page ------------------------------------------------------------------------------------------------
  let firstFrame = -1, arrived = false;
  // Every texture's source, so that a GPU context that comes back can have it all again: an image's file bytes
  // (a few megabytes for a scene, against tens decoded) or a text's drawing.
  const images = new Map();  // texture -> {file, blob, state: 'coming' | 'here' | 'failed'}
  const texts = new Map();   // texture -> [text, px, rgba]
  // Which cells of 16x16 texels are opaque or clear, and so is every texel around them: the game skips clear ones
  // and what opaque ones hide.
  // A worker reads them from the image decoded as here; an answer for a texture since made again is dropped.
  const CELL = 16;
  let cellsWorker, cellJobs = 0, glGeneration = 0;
  const cellJobsOpen = new Map();  // job -> {texture, image, generation, w, h}
  const askCells = (texture, image, bitmap) => {
    if (cellsWorker === undefined) {
      try {
        cellsWorker = new Worker(base + 'cells_worker.js');
        cellsWorker.onmessage = (e) => {
          const job = cellJobsOpen.get(e.data.job);
          cellJobsOpen.delete(e.data.job);
          const kinds = e.data.kinds;
          if (!job || !kinds || e.data.w !== job.w || e.data.h !== job.h || job.generation !== glGeneration ||
              images.get(job.texture) !== job.image ||
              job.image.cellsJob !== e.data.job || glLost) return;
          const at = Module._malloc(kinds.length);
          HEAPU8.set(kinds, at);
          Module._web_image_cells(job.texture, job.w, job.h, at);
          Module._free(at);
        };
        cellsWorker.onerror = () => { cellsWorker = null; };
      } catch {
        cellsWorker = null;
      }
    }
    if (!cellsWorker) return;
    const job = ++cellJobs;
    image.cellsJob = job;
    cellJobsOpen.set(job, {texture, image, generation: glGeneration, w: bitmap.width, h: bitmap.height});
    // The worker decodes the file again: WebKit's page now and then crashed when the uploaded bitmap itself went.
    cellsWorker.postMessage({job, blob: image.blob, options: decodeOptions, cell: CELL});
  };
  const put = (texture, bitmap) => {
    const t = GL.textures[texture];
    const image = images.get(texture);
    if (t && image && !glLost) {
      arrived = true;
      GLctx.bindTexture(GLctx.TEXTURE_2D, t);
      GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, bitmap);
      GLctx.bindTexture(GLctx.TEXTURE_2D, null);
      // The texture's size (the tier's, not the file's); an image with alpha's cells come later.
      Module._web_image_cells(texture, bitmap.width, bitmap.height, 0);
      Module._web_image_arrived(texture);
      if (image.cells && image.blob) askCells(texture, image, bitmap);
    }
    bitmap.close();
  };
  const upload = (texture, blob) => createImageBitmap(blob, decodeOptions).then((bitmap) => put(texture, bitmap));
  const drawText = (texture, text, px, rgba) => {
    const g = textCanvas.getContext('2d');
    const font = 'bold ' + Math.round(px) + 'px GameFont, sans-serif';
    g.font = font;
    const w = Math.max(1, Math.ceil(g.measureText(text).width) + 4), h = Math.max(1, Math.ceil(px * 1.5));
    textCanvas.width = w;
    textCanvas.height = h;
    g.font = font;
    g.textBaseline = 'middle';
    g.fillStyle = 'rgba(' + (rgba >>> 24) + ',' + ((rgba >> 16) & 255) + ',' + ((rgba >> 8) & 255) + ',' +
                  (rgba & 255) / 255 + ')';
    g.fillText(text, 2, h / 2);
    GLctx.bindTexture(GLctx.TEXTURE_2D, GL.textures[texture]);
    GLctx.pixelStorei(GLctx.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
    GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, textCanvas);
    GLctx.pixelStorei(GLctx.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    GLctx.bindTexture(GLctx.TEXTURE_2D, null);
    return [w, h];
  };

  // ---- a lost GPU context ----------------------------------------------------------------------------------------
  // Phones drop the contexts of background tabs and under memory pressure. The game then draws nothing and passes no
  // game time, as a hidden tab; when the context comes back every texture name gets a new texture and its pixels
  // again, and the game goes on from the same frame.
  let glLost = false, glRestored = false, restoring = 0, restoreBegun = 0;
  window.gameContextLosses = 0;
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();  // without it the context never comes back
    glLost = true;
    ++glGeneration;
    ++window.gameContextLosses;
  });
  canvas.addEventListener('webglcontextrestored', () => {
    glLost = false;
    glRestored = true;
    restoreBegun = performance.now();
  });
  const remakeTextures = () => {
    const gl = GLctx;
    for (let id = 1; id < GL.textures.length; ++id) {
      if (!GL.textures[id]) continue;
      const t = gl.createTexture();
      t.name = id;
      GL.textures[id] = t;
      gl.bindTexture(gl.TEXTURE_2D, t);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
    }
    gl.bindTexture(gl.TEXTURE_2D, null);
    for (const [texture, t] of texts) drawText(texture, ...t);
    for (const [texture, image] of images) {
      if (!image.blob) continue;
      ++restoring;
      upload(texture, image.blob).catch((e) => sayOnce('image ' + image.file + ': ' + e))
        .finally(() => { --restoring; });
    }
  };
  window.WDU = {
    param: (name) => params.get(name),
    canvasSize: () => SITE.canvasSize(),
    setCanvas(w, h) {
      canvas.width = w;
      canvas.height = h;
    },
    loadImage(texture, file, cells) {
      const key = assetKey(file);
      const image = {file, blob: null, state: 'coming', cells};
      images.set(texture, image);
      track(packReady.then(() => {
        // A packed picture serves its first load; a texture made again later fetches its file.
        const early = packed.get(key);
        packed.delete(key);
        const url = assetUrl(file), other = SITE.tier === '720' ? '1080' : '720';
        // Offline, a start at another size than the worker kept draws the tier it has, scaled.
        const fetched = () => afterMusic()
          .then(() => fetchAgain(url, {instead: url.replace('/img/' + SITE.tier + '/', '/img/' + other + '/')}))
          .then((bytes) => {
          const blob = new Blob([bytes], {type: 'image/' + SITE.format});
          image.blob = blob;
          return createImageBitmap(blob, decodeOptions);
        });
        if (!early) return fetched();
        image.blob = early.blob;
        return early.bitmap.catch(fetched);
      }).then((bitmap) => {
        put(texture, bitmap);
        image.state = 'here';
      }).catch((e) => {
        image.state = 'failed';
        failed('image ' + file, e);
      }), file);
    },
    imageArrived: (texture) => { const i = images.get(texture); return !i || i.state !== 'coming'; },
    textTexture(texture, text, px, rgba) {
      texts.set(texture, [text, px, rgba]);
      return drawText(texture, text, px, rgba);
    },
    forgetTexture(texture) {
      images.delete(texture);
      texts.delete(texture);
    },
    // 0: drawing; 1: the context is lost or its textures are on their way back; 2: it has just come back, and the
    // game's side makes its GL objects again now.
    gpu() {
      // The event comes a moment after the loss; no frame runs on a lost context meanwhile.
      if (glLost || GLctx.isContextLost()) return 1;
      if (glRestored) {
        glRestored = false;
        remakeTextures();
        return 2;
      }
      return restoring > 0 ? 1 : 0;
    },
    audio,
    input: {
      take() {
        const hidden = document.hidden || turnShown;
        const p = hidden ? null : presses.shift();
        if (hidden) presses.length = 0;
        const back = !hidden && (escapeHeld || backFrames > 0);
        if (backFrames > 0) --backFrames;
        const images = arrived;
        arrived = false;
        const paused = hidden || lifeBreak;
        lifeBreak = false;
        return {pressed: !!p, x: p ? p[0] : 0, y: p ? p[1] : 0, back, hidden: paused, arrived: images};
      },
    },
    sharesFiles() {
      try {
        return !!(navigator.canShare && navigator.canShare({files: [new File([''], 'x.png', {type: 'image/png'})]}));
      } catch (e) {
        return false;
      }
    },
    savePicture(id, name) {
      const done = (ok, where, error, bytes) =>
        Module.ccall('web_picture_done', null, ['number', 'number', 'string', 'string', 'number'],
                     [id, ok ? 1 : 0, where, error, bytes]);
      encodeFrame().then((blob) => {
        const file = new File([blob], name, {type: 'image/png'});
        if (WDU.sharesFiles()) {
          navigator.share({files: [file]}).then(() => done(true, 'Photos/' + name, '', blob.size))
            .catch((e) => done(false, 'Photos/' + name, String(e), 0));
          return;
        }
        try {
          WDU.download(blob, name);
          done(true, 'Downloads/' + name, '', blob.size);
        } catch (e) {
          done(false, 'Downloads/' + name, String(e), 0);
        }
      }).catch((e) => done(false, 'Downloads/' + name, String(e), 0));
    },
    downloadCanvas(name) {
      encodeFrame().then((blob) => WDU.download(blob, name)).catch((e) => sayOnce('picture ' + name + ': ' + e));
    },
    openUrl(address) { window.open(address, '_blank', 'noopener'); },
    download,
    quit() {
      // A page cannot close its tab: leave as Back would, or stop on a quiet screen.
      quitting = true;
      keepSound();
      if (history.length > 2 && !params.has('script')) history.go(-2);
      document.getElementById('quit').hidden = false;
    },
    // Loads the first frame waits for: not music that is only waited for by its loop, which joins when it arrives.
    loading: () => pending - [...players.values()].filter((p) => p.waiting && !buffers[p.waiting.sound]).length,
    started() {
      showProgress();
      barDone = true;
      if (loadingBox) loadingBox.hidden = true;
      // Files that took longer than the page waited for arrived after all.
      if (failure === 'network') {
        failure = window.gameFailure = null;
        document.getElementById('failed').hidden = true;
      }
      window.gameStarted = performance.now();
      for (const f of waitingForStart.splice(0)) f();
      dispatchEvent(new Event('gamestarted'));
    },
    frameDrawn(draws, hidden, skipped) {
      window.gameDraws = draws;
      window.gameHiddenPixels = hidden;
      window.gameSkippedPixels = skipped;
      window.gameFrames = (window.gameFrames || 0) + 1;
      if (firstFrame < 0) window.gameFirstFrameMs = firstFrame = performance.now();
      if (restoreBegun) {
        window.gameRestoreMs = performance.now() - restoreBegun;
        restoreBegun = 0;
      }
      // For test drivers: runs once right after a frame is drawn, while its pixels are still in the canvas.
      if (window.gameAfterFrame) {
        const f = window.gameAfterFrame;
        window.gameAfterFrame = null;
        f(GLctx);
      }
    },
    gameTime(t, frame) {
      window.gameTime = t;
      window.gameFrame = frame;
    },
    trace(line) {
      const trace = window.gameTrace;
      trace.push(line);
      if (!params.has('script') && trace.length >= 2 * kLiveTraceLines) trace.splice(0, trace.length - kLiveTraceLines);
    },
    // For test drivers.
    audioState: () => (ctx ? ctx.state : 'none'),
    redraw() { arrived = true; },  // the next frame is drawn even if it looks as the last
    touchables: () => JSON.parse(Module.ccall('web_touchables', 'string', [], [])),
    dump: (name) => JSON.parse(Module.ccall('web_dump', 'string', ['string'], [name])),
    cannotRun,
    // The engine's debug lines (only with ?verbose) and problems (always, once each).
    say(t, text, problem) {
      if (problem) sayOnce(text, '[' + t + '] ');
      else if (verbose) console.log('[' + t + '] ' + text);
    },
    exit(code, message) {
      window.gameExitMessage = message;
      window.gameExit = code;
      // Stopped before its first frame (a bad parameter, a scene that cannot load): the page says so in place of
      // the loading bar, and the console why.
      if (!window.gameStarted) cannotRun('broken', message || 'the game stopped with code ' + code);
      else if (message) console.error('winter-dress-up: ' + message);
    },
  };
  function download(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    a.rel = 'noopener';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // ---- start ---------------------------------------------------------------------------------------------------
  let listMissing = false;
  const before = [
    fetchAgain(base + 'assets.json').then((bytes) => {
      const m = JSON.parse(new TextDecoder().decode(bytes));
      assetMap = m.files;
      soundFiles = m.sounds || {};
    }).then(codePart, (e) => {
      // Without the build's list of its files the game would play silent and bare: it does not start.
      listMissing = true;
      cannotRun('network', 'assets.json: ' + e.message);
    }),
  ];
  // A play script comes only from the page's own origin (mode 'same-origin' refuses a redirect elsewhere too).
  const script = params.get('script');
  if (script) {
    const own = (() => {
      try {
        return new URL(script, location.href).origin === location.origin;
      } catch {
        return false;
      }
    })();
    before.push((own ? fetch(script, {mode: 'same-origin', credentials: 'same-origin'})
                     : Promise.reject(new Error('a play script comes from this page\'s own origin only'))).then((r) => {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.text();
    }).then((text) => { window.WDU_script = text; }).catch((e) => { window.WDU_script_error = String(e); }));
  }
  // The code and the packed files start once the loading picture is painted (before, they held the picture back
  // on a slow link) and are asked for again like every other file; the runtime is handed them in instantiateWasm.
  const lost = (e) => Promise.reject(Object.assign(new Error(String(e)), {network: true}));
  const fetchCode = (name, read) => SITE.painted.then(() => fetchAgain(base + name, {read})).catch(lost);
  // Compiled while it streams in, and taken once its bytes are the build's; where the browser cannot compile a
  // stream (no streaming, a server's wrong MIME type), from the bytes.
  let streamed = null;
  const compiled = failure ? null : fetchCode('game.wasm', (response) => {
    const r = counted(response, 'game.wasm');
    streamed = WebAssembly.compileStreaming ? WebAssembly.compileStreaming(r.clone()) : Promise.reject();
    streamed.catch(() => {});
    return r.arrayBuffer();
  }).then((bytes) => streamed.catch(() => WebAssembly.compile(bytes)));
  let runtimeReady = false;
  let packageBytes = null;  // the buffer the file packager was handed, filled once game.data is here
  const packageData = failure ? null : fetchCode('game.data', (response) => {
    const r = counted(response, 'game.data');
    if (!r.body || !r.body.getReader) return r.arrayBuffer();
    const reader = r.body.getReader(), chunks = [];
    let loaded = 0;
    const next = () => reader.read().then(({done, value}) => {
      if (done) {
        const all = new Uint8Array(loaded);
        let at = 0;
        for (const c of chunks) { all.set(c, at); at += c.length; }
        return all.buffer;
      }
      chunks.push(value);
      loaded += value.length;
      return next();
    });
    return next();
  });
  window.Module = {
    // The file packager takes this buffer at once and reads it only when the runtime starts, which waits for it.
    getPreloadedPackage: (name, size) => {
      if (!packageData) return null;
      packageBytes = new ArrayBuffer(size);
      return packageBytes;
    },
    instantiateWasm: (imports, receive) => {
      if (!compiled) return {};
      Promise.all([compiled.then((m) => WebAssembly.instantiate(m, imports).then((instance) => [instance, m])),
                   packageData])
        .then(([got, bytes]) => {
          if (packageBytes) {
            if (bytes.byteLength !== packageBytes.byteLength)
              return lost('game.data has ' + bytes.byteLength + ' bytes, not ' + packageBytes.byteLength);
            new Uint8Array(packageBytes).set(new Uint8Array(bytes));
          }
          bytesRead['game.wasm'] = bytesRead['game.data'] = Infinity;
          showProgress();
          return got;
        })
        .then((got) => receive(got[0], got[1]),
              (e) => cannotRun(e.network ? 'network' : 'old', 'the game cannot start here: ' + e.message));
      return {};
    },
    canvas,
    locateFile: (name) => base + name,
    preRun: [() => {
      Module.addRunDependency('page');
      Promise.all(before).then(() => {
        if (window.WDU_script !== undefined) FS.writeFile('/play.script', window.WDU_script);
        if (window.WDU_script_error !== undefined) FS.writeFile('/play.error', window.WDU_script_error);
        // A page that cannot run the game does not start it.
        if (failure !== 'webgl' && failure !== 'old' && !listMissing) Module.removeRunDependency('page');
      });
    }],
    // game.data's download, as the runtime reports it ("Downloading data... (12/34)").
    setStatus: (text) => {
      lastProgress = performance.now();
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m && Number(m[2]) > 0) {
        bytesRead['game.data'] = Math.max(bytesRead['game.data'], Number(m[1]));
        showProgress();
      }
    },
    onRuntimeInitialized: () => {
      runtimeReady = true;
      bytesRead['game.js'] = bytesRead['game.wasm'] = bytesRead['game.data'] = Infinity;
      codePart();
    },
    monitorRunDependencies: () => { lastProgress = performance.now(); },
    onAbort: (what) => {
      const text = String(what);
      // Once the code runs, an abort is the game's own fault, not the browser's age.
      const kind = /failed to load wasm|fetching of the wasm failed/.test(text) ? 'network'
        : runtimeReady ? 'broken' : 'old';
      cannotRun(kind, 'the game cannot start here: ' + text);
    },
    // The game says nothing in the console unless asked (?verbose); what it says there is a problem.
    print: (s) => { if (verbose) console.log(s); },
    // The loader's steps on its way to a module that does not compile end in onAbort, which says why once.
    printErr: (s) => {
      if (!failure && !/^(wasm streaming compile failed|falling back to ArrayBuffer|failed to asynchronously)/.test(s))
        sayOnce(s);
    },
  };
  document.getElementById('again').addEventListener('click', () => location.reload());
  // The code only where it can run.
  if (!failure) {
    const loader = document.createElement('script');
    loader.src = base + 'game.js';
    loader.integrity = SITE.integrity;
    loader.async = true;
    document.body.appendChild(loader);
  }
})();
