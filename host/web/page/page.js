// The page around velquorinth: the picture on the canvas, keys and touch keys to the program,
// the sleeps of its clock, the farewell and a fresh start.
(function () {
  'use strict';
  const W = 720, H = 400;
  const $ = (id) => document.getElementById(id);
  const app = $('app'), stage = $('stage'), canvas = $('screen'), bar = $('bar');
  const farewell = $('farewell'), output = $('output'), messageBox = $('message');
  const touchKeys = $('touch-keys');

  // What tests and measurements read. `trace` (with #trace in the address) logs each frame shown
  // and each key event with the page's monotonic clock.
  const page = window.velquorinth = {
    state: 'loading', status: null, message: '', frame: -1, shown: 0, sleeps: 0, picture: null,
    trace: /(^|[#&])trace\b/.test(location.hash.slice(1)) ? [] : null,
  };
  const log = (entry) => { if (page.trace && page.trace.length < 1e6) page.trace.push(entry); };

  function fail(text) {
    page.state = 'failed';
    page.message = text;
    messageBox.textContent = text;
    messageBox.hidden = false;
    farewell.hidden = true;
    // Keys and full screen mean nothing without the program.
    bar.hidden = true;
    touchKeys.hidden = true;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.compile !== 'function') {
    fail('velquorinth 1997 needs WebAssembly, which this browser lacks or has turned off.');
    return;
  }

  // The renderer's 720x400 frames go to `picture`; `canvas` shows it enlarged by whole factors
  // without smoothing, and the browser takes it from there to the size on screen.
  const picture = document.createElement('canvas');
  picture.width = W;
  picture.height = H;
  const pictureCtx = picture.getContext('2d', { alpha: false });
  const ctx = canvas.getContext('2d', { alpha: false });
  if (!ctx || !pictureCtx) {
    fail('velquorinth 1997 cannot draw here: the browser gives the page no 2D canvas.');
    return;
  }
  page.picture = picture;
  let fx = 1, fy = 1;

  function layout() {
    const dpr = window.devicePixelRatio || 1;
    const sw = stage.clientWidth, sh = stage.clientHeight;
    let w = sw, h = sh;
    if (w * 3 >= h * 4) w = h * 4 / 3; else h = w * 3 / 4;  // 4:3, like the monitor
    const dw = Math.max(1, Math.floor(w * dpr)), dh = Math.max(1, Math.floor(h * dpr));
    canvas.style.width = dw / dpr + 'px';
    canvas.style.height = dh / dpr + 'px';
    canvas.style.left = Math.floor((sw * dpr - dw) / 2) / dpr + 'px';
    canvas.style.top = Math.floor((sh * dpr - dh) / 2) / dpr + 'px';
    const nx = Math.max(1, Math.floor(dw / W)), ny = Math.max(1, Math.floor(dh / H));
    if (nx === fx && ny === fy && canvas.width === fx * W) return;
    fx = nx;
    fy = ny;
    canvas.width = fx * W;
    canvas.height = fy * H;
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(picture, 0, 0, W, H, 0, 0, fx * W, fy * H);
  }
  new ResizeObserver(layout).observe(stage);
  window.addEventListener('resize', layout);  // also a change of devicePixelRatio
  layout();

  let pixels = null, pixelsAt = -1, dirty = null;
  function draw() {
    const { x0, y0, x1, y1 } = dirty;
    dirty = null;
    ctx.drawImage(picture, x0, y0, x1 - x0, y1 - y0, x0 * fx, y0 * fy, (x1 - x0) * fx, (y1 - y0) * fy);
    if (page.trace) log([performance.now(), 'drawn']);
  }
  function show(buffer, ptr, x, y, w, h, frame) {
    if (pixels === null || pixels.data.buffer !== buffer || pixelsAt !== ptr) {
      pixels = new ImageData(new Uint8ClampedArray(buffer, ptr, W * H * 4), W, H);
      pixelsAt = ptr;
    }
    pictureCtx.putImageData(pixels, 0, 0, x, y, w, h);
    // The canvas on screen follows once a display refresh, with what changed since.
    if (dirty === null) {
      dirty = { x0: x, y0: y, x1: x + w, y1: y + h };
      requestAnimationFrame(draw);
    } else {
      dirty = { x0: Math.min(dirty.x0, x), y0: Math.min(dirty.y0, y),
                x1: Math.max(dirty.x1, x + w), y1: Math.max(dirty.y1, y + h) };
    }
    page.frame = frame;
    page.shown++;
    if (page.trace) log([performance.now(), 'frame', frame, x, y, w, h]);
  }

  // The program sleeps here between frames, on a timer that ends at or just after the deadline.
  // Browsers hold nested timers below 4 ms back to 4 ms, so a shorter sleep resumes from a
  // message (which starts no nesting) instead.
  const channel = new MessageChannel();
  let wakeUp = null, timer = 0, sleepId = 0;
  channel.port1.onmessage = (e) => { if (e.data === sleepId) resume(); };
  function sleep(ms, wake) {
    page.sleeps++;
    wakeUp = wake;
    const id = ++sleepId;
    if (ms < 0) return;  // until an event wakes it
    if (ms >= 4) {
      timer = setTimeout(() => { timer = 0; resume(); }, Math.min(Math.ceil(ms), 0x7fffffff));
    } else if (ms >= 1) {
      timer = setTimeout(() => { timer = 0; channel.port2.postMessage(id); }, Math.min(Math.ceil(ms), 0x7fffffff));
    } else {
      channel.port2.postMessage(id);
    }
  }
  function resume() {
    if (timer !== 0) clearTimeout(timer);
    timer = 0;
    const wake = wakeUp;
    wakeUp = null;
    if (wake) wake();
  }

  // The module's own exports are called directly: its ccall would wait for the program's sleep.
  let mod = null;  // the running module
  function call(name, ...args) {
    if (mod === null || page.state !== 'running' || !mod.calledRun) return 0;
    const result = mod['_' + name](...args);
    resume();  // the program looks at what came
    return result;
  }
  function sendKey(code, down, repeat) {
    if (page.trace) log([performance.now(), down ? 'down' : 'up', code]);
    if (mod === null || !mod.calledRun || !/^[A-Za-z0-9]{1,31}$/.test(code)) return false;
    const at = mod._velq_key_code();
    for (let i = 0; i < code.length; ++i) mod.HEAPU8[at + i] = code.charCodeAt(i);
    mod.HEAPU8[at + code.length] = 0;
    return call('velq_key', down ? 1 : 0, repeat ? 1 : 0) === 1;
  }
  function liftTouchKeys() {
    for (const b of touchKeys.querySelectorAll('.down')) b.classList.remove('down');
  }
  function releaseAll() {
    call('velq_release_all');
    liftTouchKeys();
  }

  // --- the end and a fresh start ---
  const wasmBytes = (() => {
    const text = atob($('velq-wasm').textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  })();
  let compiled = null;

  function ended(status, lines) {
    page.state = 'ended';
    page.status = status;
    mod = null;
    // What a terminal would show of standard output.
    output.textContent = lines.join('\n').replace(/\s+$/, '');
    farewell.hidden = false;
    canvas.setAttribute('aria-label', 'velquorinth 1997, ended');
  }

  async function start() {
    page.state = 'starting';
    page.status = null;
    farewell.hidden = true;
    canvas.setAttribute('aria-label', 'velquorinth 1997, the art pack');
    const lines = [];
    try {
      if (compiled === null) compiled = await WebAssembly.compile(wasmBytes);
      const config = {
        velqPage: { show, sleep, hidden: () => document.hidden, ended: (status) => ended(status, lines),
                    again: () => { start(); } },  // #show: the next loop, a fresh instance
        print: (line) => lines.push(line),
        printErr: (line) => console.warn(line),
        instantiateWasm(imports, done) {
          WebAssembly.instantiate(compiled, imports).then(
            (instance) => done(instance),
            (err) => fail('velquorinth 1997 could not start: ' + (err && err.message || err)));
          return {};
        },
        onAbort: (what) => fail('velquorinth 1997 stopped: ' + what),
      };
      mod = config;
      page.state = 'running';
      await createVelquorinth(config);
    } catch (err) {
      fail('velquorinth 1997 could not start: ' + (err && err.message || err));
    }
  }
  page.start = () => { if (page.state === 'ended') start(); };
  page.module = () => (mod !== null && mod.calledRun ? mod : null);  // for the Pack panel (pack.js)

  // --- keys ---
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (app.requestFullscreen) {
      app.requestFullscreen().catch(() => {});
    }
  }

  window.addEventListener('keydown', (e) => {
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (page.state === 'ended') {
      if ((e.code === 'Enter' || e.code === 'NumpadEnter') && !e.repeat && !e.ctrlKey && !e.metaKey) {
        e.preventDefault();
        start();
      }
      return;
    }
    // With Ctrl, Alt or the Windows key held the key is the browser's.
    if (e.ctrlKey || e.altKey || e.metaKey || e.isComposing) return;
    if (sendKey(e.code, true, e.repeat)) e.preventDefault();
  });
  window.addEventListener('keyup', (e) => {
    if (sendKey(e.code, false, false)) e.preventDefault();
  });
  window.addEventListener('blur', releaseAll);
  document.addEventListener('visibilitychange', () => {
    // A hidden page lets go of every key in the program already (WebHost::set_hidden).
    call('velq_set_hidden', document.hidden ? 1 : 0);
    if (document.hidden) liftTouchKeys();
  });

  // On-screen keys for touch screens: each is down while touched.
  function showTouchKeys() {
    if (!touchKeys.hidden || page.state === 'failed') return;
    touchKeys.hidden = false;
    layout();
  }
  if (navigator.maxTouchPoints > 0 || window.matchMedia('(any-pointer: coarse)').matches) showTouchKeys();
  window.addEventListener('pointerdown', (e) => { if (e.pointerType === 'touch') showTouchKeys(); }, true);
  // A touch on the keys is no gesture: saying so at once keeps the browser from holding the
  // program's timers back while it waits to see whether the touch scrolls.
  touchKeys.addEventListener('touchstart', (e) => e.preventDefault(), { passive: false });
  for (const button of touchKeys.querySelectorAll('button')) {
    const code = button.dataset.code;
    const pointers = new Set();
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      try { button.setPointerCapture(e.pointerId); } catch (_) { /* released already */ }
      pointers.add(e.pointerId);
      if (pointers.size !== 1) return;
      button.classList.add('down');
      if (page.state === 'ended' && code === 'Enter') start(); else sendKey(code, true, false);
    });
    const up = (e) => {
      if (!pointers.delete(e.pointerId) || pointers.size !== 0) return;
      button.classList.remove('down');
      sendKey(code, false, false);
    };
    button.addEventListener('pointerup', up);
    button.addEventListener('pointercancel', up);
    button.addEventListener('lostpointercapture', up);
    button.addEventListener('contextmenu', (e) => e.preventDefault());
  }

  // --- the bar: full screen and the key help ---
  const helpToggle = $('help-toggle');
  function setHelp(visible) {
    bar.classList.toggle('quiet', !visible);
    helpToggle.textContent = visible ? 'Hide keys' : 'Keys';
    helpToggle.setAttribute('aria-expanded', String(visible));
    try { localStorage.setItem('velquorinth.help', visible ? 'shown' : 'hidden'); } catch (_) { /* none */ }
  }
  let helpShown = true;
  try { helpShown = localStorage.getItem('velquorinth.help') !== 'hidden'; } catch (_) { /* none */ }
  setHelp(helpShown);
  helpToggle.addEventListener('click', () => { setHelp(bar.classList.contains('quiet')); helpToggle.blur(); });
  $('fullscreen').addEventListener('click', (e) => { toggleFullscreen(); e.currentTarget.blur(); });
  $('again').addEventListener('click', (e) => { e.currentTarget.blur(); page.start(); });

  start();
})();
