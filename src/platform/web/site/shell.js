// The page's side of the browser backend (window.WDU): canvas size, input, images, sounds, text, pictures,
// loading bar, scripted-play results. The game (game.js, game.wasm) calls these from web_platform.cpp.
'use strict';
(() => {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const bar = document.getElementById('loading-bar');
  const loadingBox = document.getElementById('loading');
  window.gameTrace = [];
  const verbose = params.has('verbose');

  let assetMap = null;  // built asset path -> converted file, from assets.json
  const assetUrl = (file) => {
    const key = file.replace(/^\/assets\//, '');
    return (assetMap && assetMap[key]) || 'assets/' + key;
  };
  let total = 0, pending = 0, lastProgress = performance.now();
  window.gameLoadFailures = 0;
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
    document.getElementById('retry').hidden = kind !== 'network';
    document.getElementById('failed').hidden = false;
  }
  document.getElementById('retry').addEventListener('click', () => location.reload());
  // What the game's context asks for, so that its own request takes this one.
  const glAttributes = {alpha: false, depth: false, stencil: false, antialias: false, premultipliedAlpha: true,
                        preserveDrawingBuffer: false};
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    cannotRun('old', 'this browser has no WebAssembly');
  } else if (!canvas.getContext('webgl', glAttributes)) {
    cannotRun('webgl', 'this browser has no WebGL');
  }
  // A game file that fails to arrive: the code, the packed files, or nothing at all for a long while.
  addEventListener('error', (e) => {
    if (e.target && e.target.tagName === 'SCRIPT') cannotRun('network', 'cannot load ' + e.target.src);
    else if (/NetworkError for|\.data\b/.test(String(e.message))) cannotRun('network', String(e.message));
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
    ++pending;
    const begun = performance.now();
    promise.finally(() => {
      lastProgress = performance.now();
      window.gameLoads.push([what, Math.round(begun), Math.round(performance.now())]);
      --pending;
      if (bar) bar.style.width = Math.round(100 * (total - pending) / total) + '%';
    });
    return promise;
  };

  // ---- input ---------------------------------------------------------------------------------------------------
  const presses = [];
  let escapeHeld = false, backFrames = 0;
  const toCanvas = (clientX, clientY) => {
    const r = canvas.getBoundingClientRect();
    return [(clientX - r.left) * canvas.width / r.width, (clientY - r.top) * canvas.height / r.height];
  };
  // Only the first finger taps, as on a phone's game: a second finger down meanwhile does nothing.
  canvas.addEventListener('touchstart', (e) => {
    e.preventDefault();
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
  const portrait = matchMedia('(orientation: portrait) and (max-width: 1024px) and (pointer: coarse)');

  // ---- sound ---------------------------------------------------------------------------------------------------
  const AudioContextType = window.AudioContext || window.webkitAudioContext;
  const ctx = AudioContextType ? new AudioContextType() : null;
  let unlocked = false;
  function unlockAudio() {
    if (!ctx || document.hidden) return;
    unlocked = true;
    if (ctx.state !== 'running') ctx.resume();
  }
  document.addEventListener('visibilitychange', () => {
    if (!ctx) return;
    if (document.hidden) ctx.suspend();
    else if (unlocked) ctx.resume();
  });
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
  const fetchSound = (file, sound, format) =>
    fetch(sound ? sound[format].file : assetUrl(file)).then((r) => {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    }).then((bytes) => ctx.decodeAudioData(bytes)).then((buffer) => placed(buffer, sound, format));
  const buffers = [null], names = [null];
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
  const start = (p, sound, loop) => {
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
    ++window.gameAudio.started;
    return source;
  };
  const audio = {
    load(file) {
      if (!ctx) return 0;
      const id = buffers.length;
      buffers.push(null);
      ++window.gameAudio.requested;
      const key = file.replace(/^\/assets\//, '');
      names[id] = key;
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
        ++window.gameAudio.decoded;
        for (const p of players.values()) {
          if (p.waiting && p.waiting.sound === id) {
            p.loop = start(p, buffer, true);
            p.waiting = null;
          }
        }
      }).catch((e) => {
        ++window.gameAudio.failed;
        failed('sound ' + file, e);
      }), file);
      return id;
    },
    play(sound, id, volume, loop) {
      if (!ctx || !sound) return;
      const p = player(id);
      p.gain.gain.value = volume;
      if (loop) {
        if (p.loop) p.loop.stop();
        p.loop = null;
        p.waiting = null;
        // Music asked for before it has arrived starts when it does.
        if (buffers[sound]) p.loop = start(p, buffers[sound], true);
        else p.waiting = {sound};
      } else if (buffers[sound]) {
        // Players are numbered afresh for every sound object: one that only played once goes when it is done.
        const source = start(p, buffers[sound], false);
        ++p.playing;
        source.onended = () => {
          if (--p.playing === 0 && !p.loop && !p.waiting && players.get(id) === p) {
            p.gain.disconnect();
            players.delete(id);
          }
        };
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
    },
  };

  // ---- text ----------------------------------------------------------------------------------------------------
  const textCanvas = document.createElement('canvas');
  const fontReady = ('FontFace' in window)
    ? new FontFace('GameFont', 'url(game-font.ttf)').load().then((f) => document.fonts.add(f)).catch(() => {})
    : Promise.resolve();
  track(fontReady, 'font');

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
          pictureWorker = new Worker('picture_worker.js');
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
  let quitting = false, firstFrame = -1, arrived = false;
  window.WDU = {
    param: (name) => params.get(name),
    canvasSize() {
      // Device pixels, at most twice the CSS pixels and about a 1080p screen's worth: more costs frames.
      const w = canvas.clientWidth || innerWidth, h = canvas.clientHeight || innerHeight;
      let dpr = Math.min(devicePixelRatio || 1, 2);
      const limit = 2560 * 1440;
      if (w * h * dpr * dpr > limit) dpr = Math.sqrt(limit / (w * h));
      return [Math.round(w * dpr), Math.round(h * dpr), dpr];
    },
    setCanvas(w, h) {
      canvas.width = w;
      canvas.height = h;
    },
    loadImage(texture, file) {
      track(fetch(assetUrl(file)).then((r) => {
        if (!r.ok) throw new Error(r.status);
        return r.blob();
      }).then((blob) => createImageBitmap(blob, {premultiplyAlpha: 'premultiply', colorSpaceConversion: 'none'}))
        .then((bitmap) => {
          const t = GL.textures[texture];
          if (t) {
            arrived = true;
            GLctx.bindTexture(GLctx.TEXTURE_2D, t);
            GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, bitmap);
            GLctx.bindTexture(GLctx.TEXTURE_2D, null);
          }
          bitmap.close();
        }).catch((e) => failed('image ' + file, e)), file);
    },
    textTexture(texture, text, px, rgba) {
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
    },
    audio,
    input: {
      take() {
        const hidden = document.hidden || portrait.matches;
        const p = hidden ? null : presses.shift();
        if (hidden) presses.length = 0;
        const back = !hidden && (escapeHeld || backFrames > 0);
        if (backFrames > 0) --backFrames;
        const images = arrived;
        arrived = false;
        return {pressed: !!p, x: p ? p[0] : 0, y: p ? p[1] : 0, back, hidden, arrived: images};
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
          download(blob, name);
          done(true, 'Downloads/' + name, '', blob.size);
        } catch (e) {
          done(false, 'Downloads/' + name, String(e), 0);
        }
      }).catch((e) => done(false, 'Downloads/' + name, String(e), 0));
    },
    downloadCanvas(name) {
      encodeFrame().then((blob) => download(blob, name)).catch((e) => sayOnce('picture ' + name + ': ' + e));
    },
    openUrl(address) { window.open(address, '_blank', 'noopener'); },
    quit() {
      // A page cannot close its tab: leave as Back would, or stop on a quiet screen.
      quitting = true;
      if (ctx) ctx.suspend();
      if (history.length > 2 && !params.has('script')) history.go(-2);
      document.getElementById('quit').hidden = false;
    },
    // Loads the first frame waits for: not music that is only waited for by its loop, which joins when it arrives.
    loading: () => pending - [...players.values()].filter((p) => p.waiting && !buffers[p.waiting.sound]).length,
    started() {
      if (loadingBox) loadingBox.hidden = true;
      // Files that took longer than the page waited for arrived after all.
      if (failure === 'network') {
        failure = window.gameFailure = null;
        document.getElementById('failed').hidden = true;
      }
      window.gameStarted = performance.now();
    },
    frameDrawn(draws) {
      window.gameDraws = draws;
      window.gameFrames = (window.gameFrames || 0) + 1;
      if (firstFrame < 0) window.gameFirstFrameMs = firstFrame = performance.now();
    },
    gameTime(t, frame) {
      window.gameTime = t;
      window.gameFrame = frame;
    },
    trace(line) { window.gameTrace.push(line); },
    // For test drivers.
    audioState: () => (ctx ? ctx.state : 'none'),
    touchables: () => JSON.parse(Module.ccall('web_touchables', 'string', [], [])),
    dump: (name) => JSON.parse(Module.ccall('web_dump', 'string', ['string'], [name])),
    cannotRun,
    // The engine's debug lines (only with ?verbose) and problems (always, once each).
    say(t, text, problem) {
      if (problem) sayOnce(text, '[' + t + '] ');
      else if (verbose) console.log('[' + t + '] ' + text);
    },
    exit(code, message) {
      if (message) console.error('winter-dress-up: ' + message);
      window.gameExitMessage = message;
      window.gameExit = code;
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
  const before = [
    fetch('assets.json').then((r) => (r.ok ? r.json() : null)).then((m) => {
      assetMap = m && m.files;
      soundFiles = (m && m.sounds) || {};
    })
      .catch(() => {}),
  ];
  const script = params.get('script');
  if (script) {
    before.push(fetch(script).then((r) => {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.text();
    }).then((text) => { window.WDU_script = text; }).catch((e) => { window.WDU_script_error = String(e); }));
  }
  window.Module = {
    canvas,
    preRun: [() => {
      Module.addRunDependency('page');
      Promise.all(before).then(() => {
        if (window.WDU_script !== undefined) FS.writeFile('/play.script', window.WDU_script);
        // A page that cannot run the game does not start it.
        if (failure !== 'webgl' && failure !== 'old') Module.removeRunDependency('page');
      });
    }],
    setStatus: () => { lastProgress = performance.now(); },
    monitorRunDependencies: () => { lastProgress = performance.now(); },
    onAbort: (what) => {
      const text = String(what);
      cannotRun(/failed to load wasm|fetching of the wasm failed/.test(text) ? 'network' : 'old',
                'the game cannot start here: ' + text);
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
})();
