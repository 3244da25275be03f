// The page's side of the browser backend (window.WDU): canvas size, input, images, sounds, text, pictures,
// loading bar, scripted-play results. The game (game.js, game.wasm) calls these from web_platform.cpp.
'use strict';
(() => {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const bar = document.getElementById('loading-bar');
  const loadingBox = document.getElementById('loading');
  window.gameTrace = [];

  let assetMap = null;  // built asset path -> converted file, from assets.json
  const assetUrl = (file) => {
    const key = file.replace(/^\/assets\//, '');
    return (assetMap && assetMap[key]) || 'assets/' + key;
  };
  let total = 0, pending = 0;
  window.gameLoadFailures = 0;
  const failed = (what, e) => {
    ++window.gameLoadFailures;
    console.warn(what + ': ' + e);
  };
  window.gameLoads = [];
  const track = (promise, what) => {
    ++total;
    ++pending;
    const begun = performance.now();
    promise.finally(() => {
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
  const buffers = [null];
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
  const start = (p, buffer, loop) => {
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    source.loop = loop;
    source.connect(p.gain);
    source.start();
    ++window.gameAudio.started;
    return source;
  };
  const audio = {
    load(file) {
      if (!ctx) return 0;
      const id = buffers.length;
      buffers.push(null);
      ++window.gameAudio.requested;
      track(fetch(assetUrl(file)).then((r) => r.arrayBuffer()).then((b) => ctx.decodeAudioData(b)).then((buffer) => {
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
      canvas.toBlob((blob) => {
        if (!blob) return done(false, 'Downloads/' + name, 'the canvas gave no picture', 0);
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
      }, 'image/png');
    },
    downloadCanvas(name) { canvas.toBlob((blob) => blob && download(blob, name), 'image/png'); },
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
    fetch('assets.json').then((r) => (r.ok ? r.json() : null)).then((m) => { assetMap = m && m.files; })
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
        Module.removeRunDependency('page');
      });
    }],
    print: (s) => console.log(s),
    printErr: (s) => console.warn(s),
  };
  document.getElementById('again').addEventListener('click', () => location.reload());
})();
